# SPDX-License-Identifier: GPL-3.0-or-later
# Document files: the file module, and the file commands of the main window (caption, New,
# Open, Save As, Close, Exit, printing).
tapestrel_add_test(tst_fileio tst_fileio.cpp asnobody.h)
tapestrel_add_test(tst_document tst_document.cpp asnobody.h)
# Input injected as the window system would deliver it.
target_link_libraries(tst_document PRIVATE Qt6::GuiPrivate)
tapestrel_add_test(tst_largefiles tst_largefiles.cpp)

# Ending the editor from outside: signals, a lost display, and --recover of the real program.
tapestrel_add_test(tst_recovery tst_recovery.cpp)
add_dependencies(tst_recovery tapestrel)
target_compile_definitions(tst_recovery PRIVATE TAPESTREL_BINARY="$<TARGET_FILE:tapestrel>")
# Undo right after New, Open, a drop or Close brings the replaced document back.
tapestrel_add_test(tst_discardundo tst_discardundo.cpp)
# The journal of unsaved changes: its format, and the editor writing it.
tapestrel_add_test(tst_journal tst_journal.cpp)
