# SPDX-License-Identifier: GPL-3.0-or-later
# The text component's copy where the editor changed it: each change against what the
# component did before, on a bare text box.
tapestrel_add_test(tst_component tst_component.cpp)
# The width measuring is checked on the component's own drawing surface.
target_include_directories(tst_component PRIVATE
    ${PROJECT_SOURCE_DIR}/third_party/qscintilla/scintilla/include)
target_compile_definitions(tst_component PRIVATE SCINTILLA_QT)
