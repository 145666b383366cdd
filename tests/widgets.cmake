# SPDX-License-Identifier: GPL-3.0-or-later
# The look every window shares.
tapestrel_add_test(tst_widgets tst_widgets.cpp)
