/*
 * Hands the window's name, caption and size to Dialog.
 */
#include "bulleted.h"

Bulleted::Bulleted(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("Bulleted"), QStringLiteral("Bulleted List"), 7575, 5985, document, platform, parent)
{
}
