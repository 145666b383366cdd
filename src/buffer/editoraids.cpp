// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/editoraids.h"

#include "buffer/documentbuffer.h"
#include "buffer/htmlcolouring.h"
#include "buffer/keytable.h"
#include "buffer/linecolouring.h"
#include "buffer/spelling.h"
#include "buffer/tagcontext.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// The margin the line numbers stand in: the component's first, a number margin.
constexpr unsigned long numberMargin = 0;
// Room left and right of the widest number, in pixels.
constexpr int marginPadding = 4;
// How long the view stays still before the spelling of the shown lines is checked: the
// check runs beside typing, never in a key's own time.
constexpr int spellingDelayMs = 150;
// How far before the shown text the look for the construct it stands in goes.
constexpr qint64 spellingLookBack = 1 << 16;

bool isLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

long bgr(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace

EditorAids::EditorAids(DocumentBuffer *text)
    : QObject(text), m_text(text), m_spellTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("editorAids"));
    m_spellTimer->setSingleShot(true);
    m_spellTimer->setInterval(spellingDelayMs);
    connect(m_spellTimer, &QTimer::timeout, this, &EditorAids::checkShownSpelling);
    connect(text, &Sci::SCN_UPDATEUI, this, &EditorAids::updateShown);
    connect(text, &Sci::SCN_CHARADDED, this, &EditorAids::charAdded);
    // Enlarge and Reduce Font change no line: the margin fits the new size once painted.
    connect(text, &Sci::SCN_PAINTED, this, [this] {
        if (isOn(Aid::LineNumbers))
            applyLineNumbers();
    });
    text->installEventFilter(this);
}

EditorAids::~EditorAids() = default;

const char *EditorAids::key(Aid aid)
{
    switch (aid) {
    case Aid::LineNumbers:
        return "aids/lineNumbers";
    case Aid::WordWrap:
        return "aids/wordWrap";
    case Aid::CompleteTags:
        return "aids/completeTags";
    case Aid::CloseTags:
        return "aids/closeTags";
    case Aid::Spelling:
        return "aids/spelling";
    }
    return "";
}

qint64 EditorAids::longestWrappedLine()
{
    return linecolouring::longLineFrom - 1;
}

qint64 EditorAids::largestWrappedDocument()
{
    return HtmlColouring::sizeLimit;
}

void EditorAids::setOn(Aid aid, bool on)
{
    if (on && !isAvailable(aid))
        on = false;
    if (m_on[index(aid)] == on)
        return;
    m_on[index(aid)] = on;
    switch (aid) {
    case Aid::LineNumbers:
        applyLineNumbers();
        break;
    case Aid::WordWrap:
        m_document = nullptr; // looked at again below
        updateShown(0);
        applyWrap();
        break;
    case Aid::CompleteTags:
        if (!on)
            m_text->SendScintilla(Sci::SCI_AUTOCCANCEL);
        break;
    case Aid::CloseTags:
        break;
    case Aid::Spelling:
        m_text->SendScintilla(Sci::SCI_SETINDICATORCURRENT,
                              static_cast<unsigned long>(spellingIndicator));
        m_text->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0UL,
                              static_cast<long>(m_text->length()));
        if (on)
            checkShownSpelling();
        break;
    }
}

bool EditorAids::isAvailable(Aid aid)
{
    return aid != Aid::Spelling || dictionary()->isAvailable();
}

QString EditorAids::note(Aid aid)
{
    if (aid == Aid::Spelling && !dictionary()->isAvailable())
        return dictionary()->unavailableReason();
    if (aid == Aid::WordWrap && isOn(aid) && m_wrapWithheld)
        return QStringLiteral("This document is not wrapped: wrapping is for documents up to "
                              "%1 MiB without a line of %2 KiB or more, which would take too "
                              "long to wrap.")
            .arg(largestWrappedDocument() >> 20)
            .arg((longestWrappedLine() + 1) / 1024);
    return QString();
}

spelling::Dictionary *EditorAids::dictionary()
{
    // Enchant loads its dictionary only once spelling is asked about.
    if (!m_dictionary)
        m_dictionary = std::make_unique<spelling::Dictionary>();
    return m_dictionary.get();
}

QByteArray EditorAids::before(qint64 caret, qint64 span) const
{
    const qint64 from = qMax<qint64>(0, caret - span);
    if (caret <= from)
        return {};
    const char *text = reinterpret_cast<const char *>(
        m_text->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from),
                              static_cast<long>(caret - from)));
    return QByteArray(text, caret - from);
}

void EditorAids::applyLineNumbers()
{
    if (!isOn(Aid::LineNumbers)) {
        m_text->setMarginWidth(int(numberMargin), 0);
        m_digits = 0;
        return;
    }
    // The numbers in the text box's font (every style has it) and its window colours.
    const QPalette &palette = m_text->palette();
    const long fore = bgr(palette.color(QPalette::WindowText));
    const long back = bgr(palette.color(QPalette::Window));
    if (m_text->SendScintilla(Sci::SCI_STYLEGETFORE, Sci::STYLE_LINENUMBER) != fore ||
        m_text->SendScintilla(Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER) != back) {
        m_text->SendScintilla(Sci::SCI_STYLESETFORE, Sci::STYLE_LINENUMBER, fore);
        m_text->SendScintilla(Sci::SCI_STYLESETBACK, Sci::STYLE_LINENUMBER, back);
    }
    const long lines = m_text->SendScintilla(Sci::SCI_GETLINECOUNT);
    const int digits = int(QString::number(lines).size());
    const double font = m_text->fontSize();
    if (digits == m_digits && font == m_marginFont)
        return;
    m_digits = digits;
    m_marginFont = font;
    m_text->SendScintilla(Sci::SCI_SETMARGINTYPEN, numberMargin, long(Sci::SC_MARGIN_NUMBER));
    const QByteArray widest(digits, '9');
    const long width =
        m_text->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER, widest.constData());
    m_text->setMarginWidth(int(numberMargin), int(width) + 2 * marginPadding);
}

void EditorAids::applyWrap()
{
    const bool wrap = isOn(Aid::WordWrap) && !m_wrapWithheld;
    const bool wrapped = m_text->SendScintilla(Sci::SCI_GETWRAPMODE) != Sci::SC_WRAP_NONE;
    if (wrap == wrapped)
        return;
    m_text->SendScintilla(Sci::SCI_SETWRAPMODE,
                          static_cast<unsigned long>(wrap ? Sci::SC_WRAP_WORD : Sci::SC_WRAP_NONE));
    keytable::setWrapped(*m_text, wrap);
    // Wrapped lines never reach past the window's edge: no horizontal scroll bar.
    m_text->SendScintilla(Sci::SCI_SETHSCROLLBAR, wrap ? 0UL : 1UL);
    m_text->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    if (wrap)
        m_text->SendScintilla(Sci::SCI_SETXOFFSET, 0UL);
    else
        m_text->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1UL);
}

void EditorAids::updateShown(int updated)
{
    if (isOn(Aid::WordWrap)) {
        void *document = reinterpret_cast<void *>(m_text->SendScintilla(Sci::SCI_GETDOCPOINTER));
        bool withheld = m_wrapWithheld;
        // The component wraps every line of the document in the background, a whole long
        // line at once: a large document or a long line would keep it busy for seconds.
        if (document != m_document) {
            m_document = document;
            withheld = m_text->length() > largestWrappedDocument() ||
                       (m_text->length() > longestWrappedLine() &&
                        linecolouring::hasLongLine(m_text->textView()));
        } else if (!withheld && (updated & Sci::SC_UPDATE_CONTENT)) {
            // An edit (a paste) may have made the document or the caret's line too large.
            const long caret = m_text->SendScintilla(Sci::SCI_GETCURRENTPOS);
            const long line =
                m_text->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
            withheld =
                m_text->length() > largestWrappedDocument() ||
                m_text->SendScintilla(Sci::SCI_LINELENGTH, static_cast<unsigned long>(line)) >
                    longestWrappedLine();
        }
        if (withheld != m_wrapWithheld) {
            m_wrapWithheld = withheld;
            applyWrap();
        }
    }
    if (isOn(Aid::LineNumbers))
        applyLineNumbers();
    if (isOn(Aid::Spelling) &&
        (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_H_SCROLL)))
        m_spellTimer->start();
}

void EditorAids::showList(const QByteArray &list, int typed)
{
    // Typing on without choosing leaves exactly the typed bytes: the list hides when
    // nothing matches, a single match is not taken by itself, and no character completes.
    m_text->SendScintilla(Sci::SCI_AUTOCSETIGNORECASE, 1UL);
    m_text->SendScintilla(Sci::SCI_AUTOCSETCHOOSESINGLE, 0UL);
    m_text->SendScintilla(Sci::SCI_AUTOCSETAUTOHIDE, 1UL);
    m_text->SendScintilla(Sci::SCI_AUTOCSETFILLUPS, 0UL, "");
    m_text->SendScintilla(Sci::SCI_AUTOCSTOPS, 0UL, "");
    m_text->SendScintilla(Sci::SCI_AUTOCSETDROPRESTOFWORD, 0UL);
    m_text->SendScintilla(Sci::SCI_AUTOCSETCANCELATSTART, 1UL);
    m_text->SendScintilla(Sci::SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>(' '));
    m_text->SendScintilla(Sci::SCI_AUTOCSETORDER,
                          static_cast<unsigned long>(Sci::SC_ORDER_PERFORMSORT));
    m_text->SendScintilla(Sci::SCI_AUTOCSHOW, static_cast<unsigned long>(typed), list.constData());
}

void EditorAids::charAdded(int ch)
{
    if (!isOn(Aid::CompleteTags))
        return;
    const long caret = m_text->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const bool active = m_text->SendScintilla(Sci::SCI_AUTOCACTIVE) != 0;
    if (ch == '<') {
        if (tagcontext::inComment(before(caret - 1, tagcontext::lookBack)))
            return;
        m_list = ListKind::Elements;
        m_listStart = caret;
        showList(tagcontext::listInCaseOf(tagcontext::elementNames(), 'A'), 0);
    } else if (isLetter(ch) && active && m_list != ListKind::None && caret - 1 == m_listStart) {
        // The first letter typed: the names in its case.
        const QList<QByteArray> names = m_list == ListKind::Elements
                                            ? tagcontext::elementNames()
                                            : tagcontext::attributeNames(m_listElement);
        showList(tagcontext::listInCaseOf(names, char(ch)), 1);
    } else if (ch == ' ') {
        const tagcontext::Context context = tagcontext::at(before(caret, tagcontext::lookBack));
        if (context.place != tagcontext::Place::BetweenAttributes)
            return;
        m_list = ListKind::Attributes;
        m_listElement = context.element;
        m_listStart = caret;
        const bool lower = context.element.toUpper() != context.element;
        showList(tagcontext::listInCaseOf(tagcontext::attributeNames(context.element),
                                          lower ? 'a' : 'A'),
                 0);
    }
}

bool EditorAids::closeTag()
{
    const long caret = m_text->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const tagcontext::Context context = tagcontext::at(before(caret, tagcontext::lookBack));
    if (context.place == tagcontext::Place::Other || tagcontext::isVoid(context.element))
        return false;
    m_text->SendScintilla(Sci::SCI_AUTOCCANCEL);
    // The ">" and the end tag are one undo step; the caret stands between them.
    m_text->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    m_text->replaceSelectionBytes("></" + context.element + '>');
    m_text->setSelectionStart(caret + 1);
    m_text->SendScintilla(Sci::SCI_ENDUNDOACTION);
    return true;
}

bool EditorAids::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != m_text)
        return QObject::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(e);
        const bool plain =
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Escape closes an open list, and nothing else.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
            m_text->SendScintilla(Sci::SCI_AUTOCACTIVE)) {
            if (e->type() == QEvent::KeyPress)
                m_text->SendScintilla(Sci::SCI_AUTOCCANCEL);
            e->accept();
            return true;
        }
        if (e->type() == QEvent::KeyPress && plain && isOn(Aid::CloseTags) &&
            key->text() == QLatin1String(">") && !m_text->isReadOnly() && closeTag()) {
            e->accept();
            return true;
        }
        break;
    }
    case QEvent::PaletteChange:
        if (isOn(Aid::LineNumbers))
            applyLineNumbers();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}

void EditorAids::checkShownSpelling()
{
    if (!isOn(Aid::Spelling) || !dictionary()->isAvailable())
        return;
    // The bytes each shown row holds, from the left edge to the right one, so that in a long
    // line only what is on the screen is looked at.
    const long height = qMax(1L, m_text->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL));
    const long rows = m_text->SendScintilla(Sci::SCI_LINESONSCREEN) + 1;
    const long width = m_text->viewport()->width();
    std::vector<std::pair<qint64, qint64>> spans;
    for (long row = 0; row < rows; ++row) {
        const long y = row * height + height / 2;
        const qint64 a = m_text->SendScintilla(Sci::SCI_POSITIONFROMPOINT, 0UL, y);
        const qint64 b =
            m_text->SendScintilla(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(width), y);
        if (spans.empty() || a > spans.back().second + 256)
            spans.emplace_back(a, b);
        else
            spans.back().second = qMax(spans.back().second, b);
    }
    const qint64 size = m_text->length();
    m_text->SendScintilla(Sci::SCI_INDICSETSTYLE, static_cast<unsigned long>(spellingIndicator),
                          long(Sci::INDIC_SQUIGGLE));
    m_text->SendScintilla(Sci::SCI_INDICSETFORE, static_cast<unsigned long>(spellingIndicator),
                          long(0x0060D0)); // orange red, as BGR: apart from the check's red
    m_text->SendScintilla(Sci::SCI_SETINDICATORCURRENT,
                          static_cast<unsigned long>(spellingIndicator));
    for (auto [start, end] : spans) {
        // Marks in a line of 64 KiB or more would slow the laying out of that line on every
        // key; such lines are not checked.
        const long line =
            m_text->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
        if (m_text->SendScintilla(Sci::SCI_LINELENGTH, static_cast<unsigned long>(line)) >
            longestWrappedLine())
            continue;
        // A word cut by the window's edge is checked whole.
        start = qMax<qint64>(0, start - 64);
        end = qMin(size, end + 64);
        const qint64 from = qMax<qint64>(0, start - spellingLookBack);
        const QByteArray text = before(end, end - from);
        const qsizetype restart = spelling::restartBefore(QByteArrayView(text).first(start - from));
        const QList<spelling::Word> words =
            spelling::textWords(QByteArrayView(text).sliced(restart), start - from - restart);
        m_text->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start),
                              static_cast<long>(end - start));
        for (const spelling::Word &word : words) {
            const qint64 at = from + restart + word.start;
            // A word running past the end of what was read is left to the next look.
            if (at + word.length >= end && end < size)
                continue;
            const QString spelt = m_text->decode(text.mid(restart + word.start, word.length));
            if (!dictionary()->knows(spelt))
                m_text->SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(at),
                                      static_cast<long>(word.length));
        }
    }
}

std::pair<qint64, qint64> EditorAids::misspeltWordAt(qint64 offset) const
{
    const auto marked = [this](qint64 at) {
        return at >= 0 && at < m_text->length() &&
               m_text->SendScintilla(Sci::SCI_INDICATORVALUEAT,
                                     static_cast<unsigned long>(spellingIndicator),
                                     static_cast<long>(at)) != 0;
    };
    // The caret or the pointer may stand just after the word.
    const qint64 at = marked(offset) ? offset : marked(offset - 1) ? offset - 1 : -1;
    if (!isOn(Aid::Spelling) || at < 0)
        return {offset, 0};
    const qint64 start =
        m_text->SendScintilla(Sci::SCI_INDICATORSTART,
                              static_cast<unsigned long>(spellingIndicator), static_cast<long>(at));
    const qint64 end =
        m_text->SendScintilla(Sci::SCI_INDICATOREND, static_cast<unsigned long>(spellingIndicator),
                              static_cast<long>(at));
    return {start, end - start};
}

QString EditorAids::textAt(qint64 start, qint64 length) const
{
    return m_text->decode(before(start + length, length));
}

QStringList EditorAids::suggestions(const QString &word)
{
    return dictionary()->suggestions(word);
}

void EditorAids::addToDictionary(const QString &word)
{
    dictionary()->add(word);
    checkShownSpelling();
}
