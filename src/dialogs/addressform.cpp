/*
 * Hands Dialog a fixed name, caption and client size in twips.
 */
#include "addressform.h"

AddressForm::AddressForm(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("AddressForm"), QStringLiteral("Address"), 7305, 3030, document, platform, parent)
{
}
