// SPDX-License-Identifier: GPL-3.0-or-later
// The "Bulleted List" window (Bulleted): writes an unordered list into the document one item at a
// time.
#pragma once

#include "lists/listbuilder.h"

class BulletedListDialog : public ItemList {
    Q_OBJECT
public:
    BulletedListDialog(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
