# SPDX-License-Identifier: GPL-3.0-or-later
# The list windows and the About menu's windows.
tapestrel_add_test(tst_lists tst_lists.cpp windowcheck.h)
tapestrel_add_test(tst_about tst_about.cpp windowcheck.h)
