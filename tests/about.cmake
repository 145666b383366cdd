# SPDX-License-Identifier: GPL-3.0-or-later
# The About menu's windows: the about box and Help.
tapestrel_add_test(tst_about tst_about.cpp windowcheck.h accessibilityon.h)
# The help's caret events reach a reader only while the platform's accessibility is on.
target_link_libraries(tst_about PRIVATE Qt6::GuiPrivate)
