/*
 * Constructs a Dialog with a fixed name and caption, nothing more.
 */
#include "linktext.h"

LINKTEXT::LINKTEXT(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("LINKTEXT"), QStringLiteral("HyperText"), 7305, 3090, document, platform, parent)
{
}
