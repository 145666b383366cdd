# SPDX-License-Identifier: GPL-3.0-or-later
# The editor at home on a desktop: the command line, opening a file from outside, colouring,
# the text box's menu, and the installed application and its Debian package.
tapestrel_add_test(tst_desktop_commandline tst_desktop_commandline.cpp)
add_dependencies(tst_desktop_commandline tapestrel)
target_compile_definitions(tst_desktop_commandline PRIVATE
    TAPESTREL_BINARY="$<TARGET_FILE:tapestrel>")

# cmake --install into a temporary prefix: every file where the conventions put it, and
# both validators content with it.
add_test(NAME desktop_install
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop_install.sh ${PROJECT_BINARY_DIR}
        ${PROJECT_SOURCE_DIR})
# Only as root: the Debian package installs with apt-get, starts, and is removed again.
add_test(NAME desktop_deb
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/desktop_deb.sh ${PROJECT_BINARY_DIR})
tapestrel_label_test(desktop_install tapestrel LABELS desktop)
tapestrel_label_test(desktop_deb tapestrel LABELS desktop)
add_dependencies(tapestrel_tests_desktop tapestrel_compressed_docs)
set_tests_properties(desktop_install PROPERTIES
    TIMEOUT 300
    RESOURCE_LOCK tapestrel_install)
set_tests_properties(desktop_deb PROPERTIES
    TIMEOUT 600
    SKIP_RETURN_CODE 77
    RESOURCE_LOCK tapestrel_install)

# Colouring, the text box's menu, and files dropped on the window or named on the command line.
tapestrel_add_test(tst_desktop tst_desktop.cpp)
