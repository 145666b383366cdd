// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/htmlcolouring.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPalette>

namespace {

enum class Kind { Text, Tag, Attribute, Value, Entity, Comment, Declaration };

Kind kindOf(int style)
{
    switch (style) {
    // An unknown tag or attribute is coloured as a known one: the colours show the parts
    // of the markup, they do not judge it.
    case QsciLexerHTML::Tag:
    case QsciLexerHTML::UnknownTag:
    case QsciLexerHTML::OtherInTag:
    case QsciLexerHTML::XMLTagEnd:
    case QsciLexerHTML::XMLStart:
    case QsciLexerHTML::XMLEnd:
        return Kind::Tag;
    case QsciLexerHTML::Attribute:
    case QsciLexerHTML::UnknownAttribute:
        return Kind::Attribute;
    case QsciLexerHTML::HTMLNumber:
    case QsciLexerHTML::HTMLDoubleQuotedString:
    case QsciLexerHTML::HTMLSingleQuotedString:
    case QsciLexerHTML::HTMLValue:
    case QsciLexerHTML::SGMLDoubleQuotedString:
    case QsciLexerHTML::SGMLSingleQuotedString:
        return Kind::Value;
    case QsciLexerHTML::Entity:
    case QsciLexerHTML::SGMLEntity:
        return Kind::Entity;
    case QsciLexerHTML::HTMLComment:
    case QsciLexerHTML::ASPXCComment:
    case QsciLexerHTML::SGMLComment:
    case QsciLexerHTML::SGMLParameterComment:
        return Kind::Comment;
    case QsciLexerHTML::SGMLDefault:
    case QsciLexerHTML::SGMLCommand:
    case QsciLexerHTML::SGMLParameter:
    case QsciLexerHTML::SGMLSpecial:
    case QsciLexerHTML::SGMLBlockDefault:
        return Kind::Declaration;
    default:
        // Text, scripts and everything else keep the text colour.
        return Kind::Text;
    }
}

bool isDark(const QColor &background)
{
    return background.lightness() < 128;
}

} // namespace

HtmlColouring::HtmlColouring(QsciScintilla *editor)
    : QsciLexerHTML(editor), m_editor(editor), m_text(editor->color()), m_paper(editor->paper())
{
    setObjectName(QStringLiteral("HtmlColouring"));
    // The application, not the text box, hears of a new palette: the text box's own
    // palette is the grey one of the window it stands in.
    if (qApp)
        qApp->installEventFilter(this);
}

bool HtmlColouring::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == qApp && e->type() == QEvent::ApplicationPaletteChange)
        applyDesktopColours();
    return QsciLexerHTML::eventFilter(watched, e);
}

void HtmlColouring::applyDesktopColours()
{
    const QPalette desktop = QApplication::palette();
    m_text = desktop.color(QPalette::Active, QPalette::Text);
    m_paper = desktop.color(QPalette::Active, QPalette::Base);
    // The editor keeps these for a document shown without a lexer; they take effect only
    // while none is set.
    m_editor->setColor(m_text);
    m_editor->setPaper(m_paper);
    // The caret would otherwise stay black, unseen on a dark or black paper.
    m_editor->setCaretForegroundColor(m_text);
    m_editor->setSelectionForegroundColor(
        desktop.color(QPalette::Active, QPalette::HighlightedText));
    m_editor->setSelectionBackgroundColor(desktop.color(QPalette::Active, QPalette::Highlight));
    // The lexer keeps each style's colours once asked for them; set anew, they reach the
    // editor's styles at once while the lexer is set.
    for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) {
        if (description(style).isEmpty())
            continue;
        setColor(defaultColor(style), style);
        setPaper(defaultPaper(style), style);
    }
    setDefaultColor(m_text);
    setDefaultPaper(m_paper);
    if (m_editor->lexer() == this) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE,
                                QsciScintillaBase::STYLE_DEFAULT, m_text);
        m_editor->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK,
                                QsciScintillaBase::STYLE_DEFAULT, m_paper);
    }
}

QColor HtmlColouring::defaultColor(int style) const
{
    // Each at least 4.5 : 1 against its background, the contrast readable text needs.
    const bool dark = isDark(m_paper);
    switch (kindOf(style)) {
    case Kind::Tag:
        return dark ? QColor(0x8f, 0xb4, 0xff) : QColor(0x0b, 0x3d, 0x91);
    case Kind::Attribute:
        return dark ? QColor(0xff, 0xb2, 0x7a) : QColor(0x8a, 0x3b, 0x00);
    case Kind::Value:
        return dark ? QColor(0x8f, 0xe3, 0x9a) : QColor(0x00, 0x6b, 0x1a);
    case Kind::Entity:
        return dark ? QColor(0xf0, 0xa0, 0xf0) : QColor(0x8b, 0x00, 0x8b);
    case Kind::Comment:
        return dark ? QColor(0xa8, 0xa8, 0xa8) : QColor(0x5f, 0x5f, 0x5f);
    case Kind::Declaration:
        return dark ? QColor(0x7f, 0xd6, 0xe0) : QColor(0x00, 0x5f, 0x6f);
    case Kind::Text:
        break;
    }
    return m_text;
}

QColor HtmlColouring::defaultPaper(int) const
{
    return m_paper;
}

QFont HtmlColouring::defaultFont(int style) const
{
    // The text box sets its one face, size and weight on every style after the lexer; what
    // the lexer would add on its own (italics, underlines) stays off.
    QFont font = QsciLexerHTML::defaultFont(style);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

bool HtmlColouring::defaultEolFill(int) const
{
    return false;
}
