# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on the X display that scripts/test.sh provides, driven from outside as a
# user and a screen reader meet it. Both drive the keyboard of a shared display, so nothing
# else may run beside them.

# Found by its caption and driven by keyboard with xdotool.
tapestrel_add_test(tst_e2e tst_e2e.cpp LABELS e2e)
add_dependencies(tst_e2e tapestrel)
target_compile_definitions(tst_e2e PRIVATE TAPESTREL_BINARY="$<TARGET_FILE:tapestrel>")
set_tests_properties(tst_e2e PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb"
    RUN_SERIAL TRUE)

# Through the real accessibility bus, as a screen reader sees it: each window's tree, every
# text query at any offset, and the events of a key in 10 MB.
add_test(NAME atspi_reader
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/reader_run.sh atspi_check.py $<TARGET_FILE:tapestrel>)
tapestrel_label_test(atspi_reader tapestrel LABELS e2e)
set_tests_properties(atspi_reader PROPERTIES
    TIMEOUT 600
    SKIP_RETURN_CODE 77
    RUN_SERIAL TRUE)

# The real program heard through the Orca screen reader, driven by keys.
add_test(NAME orca_reader
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/reader_run.sh orca_check.py $<TARGET_FILE:tapestrel>)
tapestrel_label_test(orca_reader tapestrel LABELS e2e)
set_tests_properties(orca_reader PROPERTIES
    TIMEOUT 600
    SKIP_RETURN_CODE 77
    RUN_SERIAL TRUE)
