// SPDX-License-Identifier: GPL-3.0-or-later
// The "Anchor" window (Anchor1): makes either a link to a named point in a document or the named
// point itself, as chosen with its two option buttons; a help frame explains the choice.
#pragma once

#include "dialogbase/dialog.h"

class AnchorDialog : public Dialog {
    Q_OBJECT
public:
    AnchorDialog(DocumentBuffer *document, Platform &platform, QWidget *parent);

    // The help shown when the window opens, in link mode and in named-anchor mode.
    static QString openingHelp();
    static QString linkHelp();
    static QString namedAnchorHelp();

private:
    void enterLinkMode();
    void enterNamedAnchorMode();
    // Moves the focus to the box the chosen mode starts in, whichever way it was chosen.
    void focusAfterChoice(QLineEdit *box);
    // Shows the help text in the help frame and gives it to a reader.
    void showHelp(const QString &help);
    void confirm();

    Option3D *m_linkOption;
    Option3D *m_namedAnchorOption;
    Panel3D *m_sourceHeading;
    QLineEdit *m_source;
    Check3D *m_graphic;
    Panel3D *m_targetHeading;
    QLineEdit *m_target;
    QLabel *m_help;
    // The box the chosen mode starts in.
    QLineEdit *m_modeBox = nullptr;
};
