# SPDX-License-Identifier: GPL-3.0-or-later
# The HTML fragments the windows write, as pure functions: no window is shown.
tapestrel_add_test(tst_html tst_html.cpp)
