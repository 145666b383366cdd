# SPDX-License-Identifier: GPL-3.0-or-later
# The editing commands of the main window: tag wrap, entities and breaks, clipboard, font.
tapestrel_add_test(tst_commands tst_commands.cpp)
# Find and Replace, and the Find window.
tapestrel_add_test(tst_search tst_search.cpp LABELS offscreen threaded)
# Check HTML with tidy, and its list window.
tapestrel_add_test(tst_htmlcheck tst_htmlcheck.cpp accessibilityon.h LABELS offscreen threaded)
target_link_libraries(tst_htmlcheck PRIVATE Qt6::GuiPrivate)
# Preview in Browser; the desktop's own mechanism where an X display is given.
tapestrel_add_test(tst_preview tst_preview.cpp)
