// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/aboutbox.h"

#include "version.h"
#include "widgets/textfit.h"
#include "widgets/widgets3d.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

AboutBox::AboutBox(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("AboutFrm"), QStringLiteral("About HTML Tapestrel"), 4695, 3270,
             document, platform, parent)
{
    // The panel only frames the version label; it has no caption of its own.
    auto *panel = new Panel3D(QStringLiteral("Panel3D1"), this);
    placeTwips(panel, 120, 120, 2415, 495);
    addPlainLabel(QStringLiteral("Label3"), QStringLiteral("Tapestrel Version " TAPESTREL_VERSION),
                  120, 120, 2175, 255, false, panel);

    addLine(QStringLiteral("Line1"), colours::darkGrey(), 120, 720, 4560, 720);

    // Broken by hand rather than by word wrap, so it always stays on exactly two lines.
    addPlainLabel(QStringLiteral("Label1"), notice(), 240, 960, 1695, 615, false);

    Frame3D *frame =
        addFrame3D(QStringLiteral("Frame3D1"), QStringLiteral("Me"), 3120, 840, 1455, 1695);
    auto *picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("Picture1"));
    placeTwips(picture, 120, 240, 1215, 1335);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/portrait.svg")).pixmap(QSize(81, 87)));

    QPushButton *ok =
        addButton(QStringLiteral("Command1"), QStringLiteral("&OK"), 1680, 2640, 1215, 495);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setTabIndexOrder({ok});

    textfit::shrinkToFit(this);
}

QString AboutBox::notice()
{
    return QStringLiteral("Copyright \u00A9 2026\nThe Tapestrel developers");
}
