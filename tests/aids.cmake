# SPDX-License-Identifier: GPL-3.0-or-later
# The aids of the text box: line numbers, word wrap, tag completion, closing tags, spelling.
tapestrel_add_test(tst_aids tst_aids.cpp)
