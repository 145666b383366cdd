/*
 * Constructs the About window by passing fixed arguments to Dialog.
 */
#include "aboutfrm.h"

AboutFrm::AboutFrm(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("AboutFrm"), QStringLiteral("About HTML Tapestrel"), 4695, 3270, document, platform, parent)
{
}
