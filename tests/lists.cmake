# SPDX-License-Identifier: GPL-3.0-or-later
# The list windows.
tapestrel_add_test(tst_lists tst_lists.cpp windowcheck.h)
