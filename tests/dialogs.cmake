# SPDX-License-Identifier: GPL-3.0-or-later
# The insert dialogs (hyperlink, graphic, anchor, address) and the conventions they share.
tapestrel_add_test(tst_dialogs tst_dialogs.cpp)
