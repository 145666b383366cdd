# SPDX-License-Identifier: GPL-3.0-or-later
# The file commands of the main window (caption, New, Open, Save As, Close, Exit, printing),
# one program for the commands together and one for each of their parts. Opening reads a
# file on a worker thread.
set(TAPESTREL_DOCUMENT_TESTS tst_document tst_document_filedialog tst_document_open
    tst_document_save tst_document_print)
foreach(name ${TAPESTREL_DOCUMENT_TESTS})
    tapestrel_add_test(${name} ${name}.cpp filecommands.h asnobody.h accessibilityon.h
        LABELS offscreen threaded)
    # Input injected as the window system would deliver it, and the reader's view of the
    # real file dialog, take the platform's private headers.
    target_link_libraries(${name} PRIVATE Qt6::GuiPrivate)
endforeach()

# Ending the editor from outside: signals, a lost display, and --recover of the real program.
tapestrel_add_test(tst_recovery tst_recovery.cpp)
add_dependencies(tst_recovery tapestrel)
target_compile_definitions(tst_recovery PRIVATE TAPESTREL_BINARY="$<TARGET_FILE:tapestrel>")
# Undo right after New, Open, a drop or Close brings the replaced document back.
tapestrel_add_test(tst_discardundo tst_discardundo.cpp)
# The journal of unsaved changes: its format, and the editor writing it.
tapestrel_add_test(tst_journal tst_journal.cpp LABELS offscreen threaded)
