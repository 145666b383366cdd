// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/helpwindow.h"

#include "widgets/accessiblenames.h"
#include "widgets/enterpress.h"
#include "widgets/textunits.h"
#include "widgets/wholetextaccessible.h"
#include "widgets/widgets3d.h"
#include "widgets/windowframe.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QSize preferredSize(560, 520);
const QString helpTextName = QStringLiteral("HelpText");

// The guide as a reader sees it: a read-only document read by character, word and line
// over its plain text. Qt's own interface of a read-only text browser offers it as a label,
// which a reader reads only whole. Offsets are the document's cursor positions: one for
// each character, one for each paragraph end, as in the plain text.
class HelpTextAccessible : public WholeTextAccessible {
public:
    explicit HelpTextAccessible(QTextBrowser *text)
        : WholeTextAccessible(text, QAccessible::Document)
    {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    int cursorPosition() const override { return browser()->textCursor().position(); }
    void setCursorPosition(int position) override { browser()->setTextCursor(cursorAt(position)); }

    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return QRect();
        const QRect here = browser()->cursorRect(cursorAt(offset));
        const QTextCursor after = cursorAt(offset + 1);
        const QRect next = browser()->cursorRect(after);
        // To the next character on the same line; the last of a line is as wide as it is.
        int width = next.top() == here.top() ? next.left() - here.left() : 0;
        if (width <= 0)
            width = QFontMetrics(after.charFormat().font()).horizontalAdvance(plain().at(offset));
        const QRect local(here.left(), here.top(), std::max(width, 1), here.height());
        return QRect(browser()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = browser()->viewport()->mapFromGlobal(point);
        if (!browser()->viewport()->rect().contains(local))
            return -1;
        return browser()->cursorForPosition(local).position();
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        const QRect range = browser()
                                ->cursorRect(cursorAt(startIndex))
                                .united(browser()->cursorRect(cursorAt(endIndex)));
        if (browser()->viewport()->rect().contains(range))
            return;
        QScrollBar *bar = browser()->verticalScrollBar();
        bar->setValue(bar->value() + range.top());
    }

private:
    QTextBrowser *browser() const { return static_cast<QTextBrowser *>(widget()); }
    QString plain() const { return browser()->document()->toPlainText(); }
    QString wholeText() const override { return plain(); }
    textunits::Span selectedSpan() const override
    {
        const QTextCursor cursor = browser()->textCursor();
        if (!cursor.hasSelection())
            return {};
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
    void select(int anchor, int caret) override
    {
        QTextCursor cursor = cursorAt(anchor);
        cursor.setPosition(caret, QTextCursor::KeepAnchor);
        browser()->setTextCursor(cursor);
    }
    void deselect() override
    {
        QTextCursor cursor = browser()->textCursor();
        cursor.clearSelection();
        browser()->setTextCursor(cursor);
    }
    // A line is one as laid out in the window; a paragraph is a block. Each ends with the
    // paragraph end after it.
    textunits::LineAt lines(QAccessible::TextBoundaryType boundaryType) const override
    {
        const QTextDocument *document = browser()->document();
        const bool paragraphs = boundaryType == QAccessible::ParagraphBoundary;
        return [document, paragraphs](int offset) {
            const QTextBlock block = document->findBlock(offset);
            textunits::Span span{block.position(), block.position() + block.length()};
            const QTextLayout *layout = block.layout();
            if (paragraphs || !layout || layout->lineCount() == 0)
                return span;
            const QTextLine line = layout->lineForTextPosition(offset - block.position());
            if (!line.isValid())
                return span;
            const int start = block.position() + line.textStart();
            const bool last = line.lineNumber() == layout->lineCount() - 1;
            return textunits::Span{start, last ? span.end : start + line.textLength()};
        };
    }
    QTextCursor cursorAt(int offset) const
    {
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamped(offset));
        return cursor;
    }
};

QAccessibleInterface *helpTextInterface(const QString &, QObject *object)
{
    auto *text = qobject_cast<QTextBrowser *>(object);
    if (text && text->objectName() == helpTextName &&
        qobject_cast<HelpWindow *>(text->parentWidget()))
        return new HelpTextAccessible(text);
    return nullptr;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tapestrel Help"));
    setModal(false);
    paintGrey(this);

    static const bool readerInterfaceInstalled = [] {
        QAccessible::installFactory(helpTextInterface);
        return true;
    }();
    Q_UNUSED(readerInterfaceInstalled);
    auto *text = new QTextBrowser(this);
    text->setObjectName(helpTextName);
    accessiblenames::dropInterface(text);
    text->setAccessibleName(windowTitle());
    text->setOpenLinks(false);
    // A caret the arrow keys move through the guide, so that a reader follows each line and
    // word; the text still cannot be changed.
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse |
                                  Qt::LinksAccessibleByKeyboard);
    text->setHtml(contents());

    QPushButton *close =
        enterpress::newButton(QStringLiteral("&Close"), QStringLiteral("HelpClose"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    resize(preferredSize);
}

void HelpWindow::fitInto(const QRect &available)
{
    // Before the window manager has framed the window its frame is not known; leave room
    // for a usual title bar and border.
    QMargins frame = windowframe::margins(this);
    if (frame.isNull())
        frame = QMargins(4, 28, 4, 4);
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const QSize size = preferredSize.boundedTo(room).expandedTo(minimumSizeHint());
    resize(size);
    const QSize outer = size.grownBy(frame);
    // A window's position is that of its frame.
    move(available.left() + std::max(0, (available.width() - outer.width()) / 2),
         available.top() + std::max(0, (available.height() - outer.height()) / 2));
}

HelpWindow *HelpWindow::showFor(QWidget *parent)
{
    auto *help = parent->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!help) {
        help = new HelpWindow(parent);
        help->setAttribute(Qt::WA_DeleteOnClose);
        if (const QScreen *screen = parent->screen())
            help->fitInto(screen->availableGeometry());
    }
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

QString HelpWindow::contents()
{
    return QStringLiteral(
        "<h2>Tapestrel 2.0</h2>"
        "<p>Tapestrel is an editor for writing web pages in HTML by hand. The large box is your "
        "page: type into it freely. The buttons and menus put HTML tags and special characters "
        "at the caret, or around the text you have selected, and the dialogs build links, "
        "images, anchors, addresses and lists for you. The title bar shows the name of the "
        "file you opened, or <i>Untitled</i>.</p>"

        "<h3>The buttons above the text</h3>"
        "<ul>"
        "<li><b>New</b>, <b>Open</b>, <b>Save As</b> and <b>Print</b>: the same as the File "
        "menu items. Print sends the whole text, as plain text, to the default printer at "
        "once.</li>"
        "<li><b>Copy</b>, <b>Cut</b> and <b>Paste</b>: move the selected text to and from the "
        "clipboard (also Ctrl+C, Ctrl+X and Ctrl+V).</li>"
        "<li><b>Bold</b>, <b>Italic</b>, <b>Underline</b> and the headings <b>H1</b> to "
        "<b>H7</b>: with text selected, the text is put between the opening and the closing "
        "tag, such as &lt;B&gt; and &lt;/B&gt;. With nothing selected, the empty pair is "
        "inserted and the caret stands between the tags, ready for you to type.</li>"
        "<li><b>Paragraph</b> inserts &lt;P&gt; and <b>Horizontal rule</b> inserts "
        "&lt;HR&gt;, each followed by a new line.</li>"
        "</ul>"

        "<h3>The buttons at the right</h3>"
        "<p>Rest the pointer on one of them and its name appears above the panel. They "
        "open the <b>HyperText</b>, <b>Graphics</b>, <b>Anchor</b> and <b>Address</b> "
        "dialogs and the <b>Bulleted</b>, <b>Numbered</b> and <b>Descriptive</b> list dialogs. "
        "The last button only shows its name; this help is under About &gt; Help.</p>"

        "<h3>The menus</h3>"
        "<ul>"
        "<li><b>File</b>: <i>New</i> starts an empty page. <i>Open...</i> reads any file into "
        "the box exactly as it is; choosing the file whose name the title bar already shows "
        "does nothing. <i>Save As...</i> writes the page to a file and asks before it replaces "
        "an existing one (the Save As button replaces it without asking). <i>Close</i> asks "
        "whether to save the page first, then empties the box. <i>Exit</i> asks whether you "
        "are sure, and does not offer to save.</li>"
        "<li><b>Edit</b>: <i>Cut</i>, <i>Copy</i> and <i>Paste</i>; <i>Font</i> &gt; "
        "<i>Enlarge Font</i> makes the text 3 points larger and <i>Reduce Font</i> 1 point "
        "smaller. The size is only for viewing and is not saved.</li>"
        "<li><b>Insert</b>: <i>Title</i> works like the Bold button with &lt;TITLE&gt; tags. "
        "<i>Anchor</i>, <i>HyperText</i>, <i>Graphics</i>, <i>List</i> and <i>Address</i> "
        "open the dialogs. <i>Carriage Return &lt;P&gt;</i> and <i>Horiz. Rule &lt;HR&gt;</i> "
        "insert those tags. <i>Special Characters</i> inserts &amp;lt; for &lt;, &amp;gt; for "
        "&gt;, &amp;amp; for the ampersand, &amp;ouml; for &ouml; and &amp;ntilde; for "
        "&ntilde;.</li>"
        "<li><b>About</b>: <i>Help</i> shows this window; <i>About</i> shows the program's "
        "version.</li>"
        "</ul>"

        "<h3>The text box's own menu</h3>"
        "<p>Click the text with the right mouse button (or press the menu key) for Undo, Redo, "
        "Cut, Copy, Paste, Delete and Select All, and for these tools, each also on a key of "
        "its own:</p>"
        "<ul>"
        "<li><b>Find...</b> (Ctrl+F): a small window that stays open beside the text, with "
        "the text to find, <i>Match case</i>, <i>Whole word</i>, <i>Regular expression</i> "
        "and the direction, Up or Down. The match found is selected. Its last line says when "
        "the search went on from the other end of the page, found nothing, or could not use "
        "the expression. <b>Find Next</b> (F3) and <b>Find Previous</b> (Shift+F3) search "
        "again from the text box. A regular expression is written as in Perl and matched "
        "over the whole page, so it may go across line ends: \\R, \\s and [^x] match any "
        "of them (\\r\\n a CR LF, \\n a lone LF), . does not; ^ and $ stand at the start "
        "and end of every line. An expression "
        "that would take too long at one place in the page is given up, and the last line "
        "says so. A search that takes more than a moment says how far it has come; Esc "
        "stops it.</li>"
        "<li><b>Replace...</b> (Ctrl+H): the same window with the text to put in its place. "
        "<i>Replace</i> replaces the selected match and finds the next; <i>Replace All</i> "
        "replaces every match and says how many, and one Undo takes them all back. Where "
        "the page would grow larger than the editor can hold, or memory runs out, nothing "
        "is replaced. In a regular expression, \\1 to \\9 in the replacement stand for "
        "its groups and \\0 for the whole match; \\n, \\r and \\t for a line feed, a "
        "carriage return and a tab, and \\\\ for a backslash.</li>"
        "<li><b>Go to Line...</b> (Ctrl+G): puts the caret at the start of a line; lines are "
        "counted from 1, whether they end in CR LF, LF or CR alone.</li>"
        "<li><b>Check HTML</b> (F7): HTML Tidy checks the page as it stands and lists what "
        "it finds, with line, column and severity; double-click a finding (or press Enter on "
        "it) to put the caret there. The places are underlined with a red wavy line. The "
        "check never changes the page. It runs while you go on working: Close or Check Again "
        "stops it, and a check that takes longer than a minute is stopped. Once the page "
        "changes, the list says it is out of date until you check again.</li>"
        "<li><b>Preview in Browser</b> (F12): shows the page as it stands, saved or not, in "
        "your desktop's default web browser. Links, pictures and style sheets given relative "
        "to the page are found in the folder of the file it was last opened from or saved "
        "to. Nothing is written beside your files.</li>"
        "</ul>"
        "<p>Below them, the same menu turns on the aids for typing HTML by hand. Each is off "
        "until you tick it, and stays as you left it the next time you start Tapestrel:</p>"
        "<ul>"
        "<li><b>Line Numbers</b> (Ctrl+Shift+L): the number of each line at the left, counted "
        "as Go to Line counts them. Click a number to select its line.</li>"
        "<li><b>Word Wrap</b> (Ctrl+Shift+W): long lines are shown folded at the window's edge; "
        "the page itself is not changed. Home, End and the arrow keys go by the shown line. "
        "A page over 4 MiB or with a line of 64 KiB or more is not wrapped; the menu item "
        "says so.</li>"
        "<li><b>Complete Tags</b> (Ctrl+Shift+M): after &lt; a list of element names, and after "
        "a space in a start tag the attributes of that element, in the case you type. Enter "
        "or a double click puts the chosen name in; Esc closes the list; typing on leaves "
        "exactly what you type.</li>"
        "<li><b>Close Tags</b> (Ctrl+Shift+E): typing the &gt; of a start tag puts its end tag "
        "after the caret, as in &lt;B&gt;&lt;/B&gt;; never for elements without one (such as "
        "&lt;BR&gt;, &lt;HR&gt;, &lt;IMG&gt;), in comments or in an attribute's value. One Undo "
        "takes both back.</li>"
        "<li><b>Spelling</b> (Shift+F7): words of the page's text that the dictionary of your "
        "language does not know are underlined with a wavy orange line (tags, entities, "
        "comments, scripts, style sheets and lines of 64 KiB or more are left alone). Click "
        "such a word with the right "
        "mouse button for the dictionary's suggestions and <i>Add to Dictionary</i>. Without "
        "an installed dictionary the item is greyed out and says why.</li>"
        "</ul>"
        "<p><b>Undo</b> (Ctrl+Z) right after New, Open, dropping a file on the window, or "
        "Close without saving brings back the page that was there, with its name in the "
        "title bar; <b>Redo</b> (Ctrl+Y) goes forward again.</p>"

        "<h3>The dialogs</h3>"
        "<p>A dialog shows the selected text in its first box where that makes sense, and what "
        "it writes replaces the selection. Enter and Esc do not close a dialog: use its "
        "buttons. Enter or Space presses the button that has the focus. If a box it needs "
        "is empty, a message tells you which one.</p>"
        "<ul>"
        "<li><b>HyperText</b>: the text to link and the address it links to; writes "
        "&lt;A HREF=\"...\"&gt;text&lt;/A&gt;.</li>"
        "<li><b>Graphics</b>: the picture's file name, an optional text for browsers that show "
        "no pictures, the alignment (Top, Middle or Bottom), and optionally a link around the "
        "picture to a larger image or to a web address; writes &lt;IMG SRC=\"...\"&gt;.</li>"
        "<li><b>Anchor</b>: choose whether to link to a named point in a page (write the page "
        "name, a # sign and the point's name) or to make such a named point yourself.</li>"
        "<li><b>Address</b>: your contact line, written inside &lt;ADDRESS&gt; tags.</li>"
        "<li><b>Bulleted</b>, <b>Numbered</b> and <b>Descriptive</b> lists: each button writes "
        "one item into the page at once. Start with the first-item button, which opens the "
        "list, add the further items, and finish with the last-item button, which closes the "
        "list and the dialog (clicked with an empty box, it only closes the list). "
        "<i>Done/Cancel</i> closes the dialog without writing anything: use it when you have "
        "added items to a list that is already in the page. A descriptive list needs a topic "
        "and a text for each entry.</li>"
        "</ul>"

        "<h3>What a saved file holds</h3>"
        "<p>Exactly the text of the box, followed by a line end, an empty line and one line "
        "saying that the page was made with Tapestrel 2.0. When you open the file again that "
        "line is part of the text; saving again adds another one. Saving does not change the "
        "name in the title bar. Lines that Tapestrel writes end with CR LF.</p>"

        "<h3>Licence</h3>"
        "<p>Copyright &copy; 2026 The Tapestrel developers. Tapestrel is free software under "
        "the GNU General Public License, version 3 or later (GPL-3.0-or-later): you may "
        "change it and pass it on under its terms. There is NO WARRANTY, to the extent "
        "permitted by law. The full text of the licence is at "
        "https://www.gnu.org/licenses/gpl-3.0.html; the copyright file installed with the "
        "program (/usr/share/doc/tapestrel/copyright) says where it is on your "
        "system.</p>");
}
