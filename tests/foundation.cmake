# SPDX-License-Identifier: GPL-3.0-or-later
# The main window, its layout, the document buffer, and the real program under Xvfb.
tapestrel_add_test(tst_main_layout tst_main_layout.cpp)
tapestrel_add_test(tst_main tst_main.cpp)
# The tools outside the designed menus: context menu, keys, Help.
tapestrel_add_test(tst_main_tools tst_main_tools.cpp)
tapestrel_add_test(tst_buffer tst_buffer.cpp)
# What a screen reader reads of the document buffer and the events it is sent.
tapestrel_add_test(tst_buffer_accessible tst_buffer_accessible.cpp accessibilityon.h)
# Turning the platform's accessibility on as a screen reader does takes its private header.
target_link_libraries(tst_buffer_accessible PRIVATE Qt6::GuiPrivate)

# End to end: starts the real program on the X display that scripts/test.sh provides.
tapestrel_add_test(tst_e2e tst_e2e.cpp)
add_dependencies(tst_e2e tapestrel)
target_compile_definitions(tst_e2e PRIVATE TAPESTREL_BINARY="$<TARGET_FILE:tapestrel>")
# It drives the keyboard of a shared display, so nothing else may run beside it.
set_tests_properties(tst_e2e PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb"
    RUN_SERIAL TRUE)
