// The "Graphics" window.
#pragma once

#include "dialogs/dialog.h"

// A Dialog that adds only its constructor and overrides nothing.
class LinkGraph : public Dialog {
    Q_OBJECT
public:
    LinkGraph(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
