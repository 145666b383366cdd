// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of HTML in the text box: tags, attributes, attribute values, entities and
// comments each in a colour of their own, readable on the text box's background, and every
// style in the one font of the text box. Large documents are left uncoloured. The paper,
// the text, the caret and the selection take the desktop's colours and follow them when
// the desktop changes them.
#pragma once

#include <Qsci/qscilexerhtml.h>

class QsciScintilla;

class HtmlColouring : public QsciLexerHTML {
    Q_OBJECT
public:
    // Colours for the background that editor shows.
    explicit HtmlColouring(QsciScintilla *editor);

    // The largest document that is coloured. The lexer styles about 25 MB a second, and a
    // jump to the end of a document styles everything before it: 4 MiB keeps that under
    // about a fifth of a second. Larger documents are loaded without room for styles.
    static constexpr qint64 sizeLimit = 4 << 20;
    static bool suits(qint64 documentSize) { return documentSize <= sizeLimit; }

    // Gives the editor the application palette's paper and text colours, the caret in the
    // text's colour and the selection in the highlight's, and recolours the HTML for that
    // paper. Called again whenever the editor's lexer changes; a change of the palette
    // calls it by itself.
    void applyDesktopColours();

    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;

protected:
    // Watches the application for a change of its palette.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QsciScintilla *m_editor;
    QColor m_text;
    QColor m_paper;
};
