// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/helpwindow.h"

#include "version.h"

#include "widgets/accessiblenames.h"
#include "widgets/enterpress.h"
#include "widgets/textunits.h"
#include "widgets/wholetextaccessible.h"
#include "widgets/widgets3d.h"
#include "widgets/windowframe.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFile>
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
    QFile guide(QStringLiteral(":/help/help.html"));
    // The guide is built into the program, so only a build without it fails here.
    if (!guide.open(QIODevice::ReadOnly))
        return QString();
    // Trimmed: the file's last line end would be read as a space ending its last paragraph.
    // The guide names the version where it stands as @VERSION@.
    return QString::fromUtf8(guide.readAll())
        .trimmed()
        .replace(QLatin1String("@VERSION@"), QLatin1String(TAPESTREL_VERSION));
}
