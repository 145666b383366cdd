# SPDX-License-Identifier: GPL-3.0-or-later
# The document buffer Text1: its bytes, typing, offsets and clipboard keys.
tapestrel_add_test(tst_buffer tst_buffer.cpp)
# What a screen reader reads of the document buffer and the events it is sent.
tapestrel_add_test(tst_buffer_accessible tst_buffer_accessible.cpp accessibilityon.h)
# Turning the platform's accessibility on as a screen reader does takes its private header.
target_link_libraries(tst_buffer_accessible PRIVATE Qt6::GuiPrivate)
# The aids of the text box: line numbers, word wrap, tag completion, closing tags, spelling.
tapestrel_add_test(tst_aids tst_aids.cpp)
# Large documents: the loader on its worker thread, the swap, the save of what it holds.
tapestrel_add_test(tst_largefiles tst_largefiles.cpp LABELS offscreen threaded)
