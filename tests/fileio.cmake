# SPDX-License-Identifier: GPL-3.0-or-later
# The file module: reading whole files and the safe write of a saved document.
tapestrel_add_test(tst_fileio tst_fileio.cpp asnobody.h LABELS offscreen threaded)
