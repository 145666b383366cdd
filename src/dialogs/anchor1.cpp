/*
 * Gives Dialog its name, caption and 8775 by 5565 twips.
 */
#include "anchor1.h"

Anchor1::Anchor1(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("Anchor1"), QStringLiteral("Anchor"), 8775, 5565, document, platform, parent)
{
}
