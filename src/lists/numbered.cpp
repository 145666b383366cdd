/*
 * Gives the window its fixed name, caption and size at construction.
 */
#include "numbered.h"

Numbered::Numbered(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("Numbered"), QStringLiteral("Numbered List"), 7635, 5655, document, platform, parent)
{
}
