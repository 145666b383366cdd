/*
 * Hands the descriptive list window's name, caption and size to Dialog.
 */
#include "descriptive.h"

Descriptive::Descriptive(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("Descriptive"), QStringLiteral("Descriptive List"), 7995, 7305, document, platform, parent)
{
}
