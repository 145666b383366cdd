// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of HTML in the text box: tags, attributes, attribute values, entities and
// comments each in a colour of their own, readable on the text box's background, and every
// style in the one font of the text box. Large documents are left uncoloured.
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

    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;

private:
    QsciScintilla *m_editor;
};
