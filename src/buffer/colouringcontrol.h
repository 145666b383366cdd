// SPDX-License-Identifier: GPL-3.0-or-later
// Which colouring the document on show gets, and the driving of it. A small document is
// coloured by the HTML lexer (htmlcolouring.h), lazily, what is shown and what comes before
// it. A larger one is shown plain. A document with a very long line is styled here instead
// of by the lexer, in pieces the text box measures once (see linecolouring.h): in HTML
// colours, or in words alone where it is too large to colour.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <functional>

class HtmlColouring;
class QsciScintilla;

class ColouringControl {
public:
    // applyFont sets the text box's font on every style again; setting or removing the
    // lexer resets them.
    ColouringControl(QsciScintilla &view, std::function<void()> applyFont);

    // True when the document is shown in HTML colours.
    bool isColoured() const;
    // True when the document on show has a very long line, styled here.
    bool hasLongLines() const { return m_longLines != LongLines::None; }

    // Sets up the colouring of the document just shown, by its size.
    void documentShown(qint64 documentSize);
    // Styles what the text box asks for: the long lines up to the end of position's line.
    void styleNeeded(int position);
    // After removed bytes at start were replaced by inserted, in a document with a long
    // line: styles the new bytes. styledBefore is where the styled part of the document
    // ended before the edit.
    void edited(long start, long removed, bool removedLineEnd, QByteArrayView inserted,
                long styledBefore);

private:
    void applyColouring(qint64 documentSize);
    // Styles the long lines between start and end in words (LongLines::Words).
    void splitLongLines(long start, long end);
    // Styles the new bytes in words and keeps the styles after them, where the document is
    // styled in words and no line end came or went; false where the edit is left to
    // styleNeeded.
    bool restyleWordsOnly(long start, long removed, bool removedLineEnd, QByteArrayView inserted,
                          long styledBefore);

    QsciScintilla &m_view;
    std::function<void()> m_applyFont;
    HtmlColouring *m_colouring;
    // How the shown document is styled when it has a very long line: in HTML colours, or
    // in words alone where it is too large to colour. Such a document always has style
    // bytes (the loader sees to it).
    enum class LongLines { None, Coloured, Words };
    LongLines m_longLines = LongLines::None;
};
