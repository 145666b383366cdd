// SPDX-License-Identifier: GPL-3.0-or-later
// The "Numbered List" window (Numbered): writes an ordered list into the document one item at a
// time.
#pragma once

#include "lists/listbuilder.h"

class NumberedListDialog : public ItemList {
    Q_OBJECT
public:
    NumberedListDialog(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
