// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/windowfont.h"

// Builds the fonts in steps: dialogFace starts from face, which asks for family, so a change to
// either reaches both fonts.
QString windowfont::family()
{
    return QStringLiteral("MS Sans Serif");
}

QFont windowfont::face()
{
    QFont font(family());
    font.setPointSizeF(8.25);
    return font;
}

QFont windowfont::dialogFace()
{
    QFont font = face();
    font.setStyleHint(QFont::SansSerif);
    font.setStretch(90);
    return font;
}
