// The "Numbered List" window: writes an ordered list into the document one item at a time.
#pragma once

#include "listbuilder.h"

class Numbered : public ItemList {
    Q_OBJECT
public:
    Numbered(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
