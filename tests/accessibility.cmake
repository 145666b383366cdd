# SPDX-License-Identifier: GPL-3.0-or-later
# The real program through the real accessibility bus, as a screen reader sees it: each
# window's tree, every text query at any offset, and the events of a key in 10 MB.
add_test(NAME atspi_reader
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/atspi_run.sh $<TARGET_FILE:tapestrel>)
set_tests_properties(atspi_reader PROPERTIES
    TIMEOUT 600
    SKIP_RETURN_CODE 77
    # It moves the pointer and types on the shared display.
    RUN_SERIAL TRUE)

# The real program heard through the Orca screen reader, driven by keys.
add_test(NAME orca_reader
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/orca_run.sh $<TARGET_FILE:tapestrel>)
set_tests_properties(orca_reader PROPERTIES
    TIMEOUT 600
    SKIP_RETURN_CODE 77
    # It types on the shared display.
    RUN_SERIAL TRUE)
