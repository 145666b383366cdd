/*
 * Hands Dialog a fixed name and title, adding no controls.
 */
#include "linkgraph.h"

LinkGraph::LinkGraph(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("LinkGraph"), QStringLiteral("Graphics"), 9405, 5265, document, platform, parent)
{
}
