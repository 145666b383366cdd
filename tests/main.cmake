# SPDX-License-Identifier: GPL-3.0-or-later
# The main window: its layout, its controls and command table, and the tools outside the
# designed menus (context menu, keys, Help).
tapestrel_add_test(tst_main_layout tst_main_layout.cpp)
tapestrel_add_test(tst_main tst_main.cpp)
tapestrel_add_test(tst_main_tools tst_main_tools.cpp)
