# SPDX-License-Identifier: GPL-3.0-or-later
# The text component's copy where the editor changed it: each change against what the
# component did before, on a bare text box.
tapestrel_add_test(tst_component tst_component.cpp)
