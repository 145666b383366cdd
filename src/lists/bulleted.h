// The "Bulleted List" window: writes an unordered list into the document one item at a time.
#pragma once

#include "listbuilder.h"

class Bulleted : public ItemList {
    Q_OBJECT
public:
    Bulleted(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
