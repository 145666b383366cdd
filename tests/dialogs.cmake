# SPDX-License-Identifier: GPL-3.0-or-later
# The insert dialogs (hyperlink, graphic, anchor, address) and the conventions they share.
tapestrel_add_test(tst_dialogs tst_dialogs.cpp)

# What a screen reader is told of the dialogs and list builders.
tapestrel_add_test(tst_dialogs_accessible tst_dialogs_accessible.cpp accessibilityon.h)
target_link_libraries(tst_dialogs_accessible PRIVATE Qt6::GuiPrivate)
