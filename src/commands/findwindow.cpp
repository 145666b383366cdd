// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/findwindow.h"

#include "buffer/documentbuffer.h"
#include "buffer/textsearch.h"
#include "widgets/accessiblenames.h"
#include "widgets/enterpress.h"
#include "widgets/widgets3d.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Keeps one modeless window per parent for finding and replacing text in a DocumentBuffer. The
// constructor makes the controls, wires them, lays them out and then picks a mode; showFor reuses
// the window it finds among the parent's children, so the texts and options last from one use to
// the next. Each search gathers the controls into a query, hands it to finder together with a
// progress callback, and passes the result to report, which shows it in the status line and has it
// spoken. The buffer's selection links the steps: it can supply the text to find, and after a hit
// it is read back as the match.
QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    return enterpress::newButton(caption, QLatin1String(name), parent);
}

// The longest selection taken over as the text to find.
constexpr qint64 longestSelectionTaken = 200;
// The most characters of a match a reader is told.
constexpr qsizetype longestMatchSaid = 80;

// A match as a reader is told it: its line and its text on one line ("line 14: <b>").
QString matchSaid(const DocumentBuffer &buffer)
{
    // A UTF-8 character takes at most 4 bytes, so 320 bytes are enough for 80 characters and a
    // huge match is not decoded whole. If the cut splits a character in a longer text, the broken
    // end falls in the part dropped below.
    QString text = buffer.decode(buffer.selectedBytes().left(longestMatchSaid * 4));
    if (text.size() > longestMatchSaid)
        text = text.left(longestMatchSaid) + QStringLiteral("...");
    for (QChar &c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    // The text goes in last, so a "%1" inside the match is not taken for a place to fill.
    return QStringLiteral("line %1: %2")
        .arg(textsearch::lineAt(buffer, buffer.selectionStart()))
        .arg(text);
}

} // namespace

FindWindow::FindWindow(DocumentBuffer *buffer, QWidget *parent) : QDialog(parent), m_buffer(buffer)
{
    accessiblenames::installReaderInterfaces();
    setObjectName(QStringLiteral("FindWindow"));
    setModal(false);
    paintGrey(this);
    // The order matters: connecting and laying out use the pointers set here, and setMode hides
    // some of the controls and fits the window to the finished layout.
    makeControls();
    connectControls();
    layOut();
    setMode(Mode::Find);
}

// The controls are made in their tab order.
void FindWindow::makeControls()
{
    // The Alt letters N, P, C, W, G, U, D, X, R and L are each used once in this window; a new
    // caption needs a free one, or the key no longer picks a single control. A label's letter
    // works through its buddy, the box beside it.
    m_findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindText"));
    m_findLabel->setBuddy(m_find);
    m_replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("ReplaceText"));
    m_replaceLabel->setBuddy(m_replace);

    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_wholeWord = new QCheckBox(QStringLiteral("&Whole word"), this);
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));
    m_regex = new QCheckBox(QStringLiteral("Re&gular expression"), this);
    m_regex->setObjectName(QStringLiteral("RegularExpression"));

    m_direction = new QGroupBox(QStringLiteral("Direction"), this);
    // Both radio buttons have the group box as parent, which makes them exclude each other without
    // a button group.
    m_up = new QRadioButton(QStringLiteral("&Up"), m_direction);
    m_up->setObjectName(QStringLiteral("DirectionUp"));
    m_down = new QRadioButton(QStringLiteral("&Down"), m_direction);
    m_down->setObjectName(QStringLiteral("DirectionDown"));
    // One of the two has to be checked from the start; with Down, backward() is false until the
    // user picks Up.
    m_down->setChecked(true);

    m_next = button(QStringLiteral("Find Ne&xt"), "FindNext", this);
    m_next->setDefault(true);
    m_replaceOne = button(QStringLiteral("&Replace"), "ReplaceOne", this);
    m_replaceAll = button(QStringLiteral("Replace A&ll"), "ReplaceAll", this);
    m_close = button(QStringLiteral("Close"), "FindClose", this);
    m_close->setToolTip(QStringLiteral("Close this window (Esc)"));
    m_close->setAccessibleDescription(QStringLiteral("Esc closes this window too."));

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    m_status->setWordWrap(true);
    // Room for two lines is kept even while the label is empty, so a message that wraps once does
    // not push the layout about.
    m_status->setMinimumHeight(m_status->fontMetrics().height() * 2);
    accessiblenames::speaksOutcomes(m_status);
}

void FindWindow::connectControls()
{
    // The direction is read at each click, so changing it between two searches takes effect at
    // once.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (backward())
            findPrevious();
        else
            findNext();
    });
    connect(m_replaceOne, &QPushButton::clicked, this, &FindWindow::replaceOne);
    connect(m_replaceAll, &QPushButton::clicked, this, &FindWindow::replaceAll);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // Enter in either box finds: the box passes the key on to the window, which presses
    // its default button, once.
}

// The boxes, options and status line at the left, the buttons in a column at the right.
void FindWindow::layOut()
{
    auto *directionLayout = new QVBoxLayout(m_direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    auto *fields = new QGridLayout;
    fields->addWidget(m_findLabel, 0, 0);
    fields->addWidget(m_find, 0, 1);
    fields->addWidget(m_replaceLabel, 1, 0);
    fields->addWidget(m_replace, 1, 1);
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_matchCase);
    checks->addWidget(m_wholeWord);
    checks->addWidget(m_regex);
    auto *options = new QHBoxLayout;
    options->addLayout(checks);
    options->addWidget(m_direction);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addWidget(m_status);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_next);
    buttons->addWidget(m_replaceOne);
    buttons->addWidget(m_replaceAll);
    buttons->addWidget(m_close);
    // The stretch takes the spare height and keeps the buttons together at the top.
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

// The buffer counts for the window only when it is first made; later calls read the selection from
// the buffer given here, while searches go on using the stored one. Both should therefore be the
// same buffer for a given parent.
FindWindow *FindWindow::showFor(QWidget *parent, DocumentBuffer *buffer, Mode mode)
{
    auto *window = parent->findChild<FindWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new FindWindow(buffer, parent);
    window->setMode(mode);
    // The length is checked before the bytes are fetched, so a selection of 201 or more is never
    // copied. An empty, long or multi-line selection leaves the previous text to find in place.
    const QByteArray selected =
        buffer->selectionLength() <= longestSelectionTaken ? buffer->selectedBytes() : QByteArray();
    if (!selected.isEmpty() && !selected.contains('\n') && !selected.contains('\r'))
        window->m_find->setText(buffer->decode(selected));
    // Clears the outcome of an earlier search, which would otherwise seem to belong to this one.
    accessiblenames::announce(window->m_status, QString());
    window->QDialog::show();
    window->raise();
    window->activateWindow();
    // In Replace mode with "<b>" already in the find box, the replacement is what remains to be
    // typed, so it gets the focus; with an empty find box, that one comes first.
    QLineEdit *focus = mode == Mode::Replace && !window->m_find->text().isEmpty()
                           ? window->m_replace
                           : window->m_find;
    focus->setFocus(Qt::OtherFocusReason);
    focus->selectAll();
    return window;
}

// Works while the window is closed too, since closing only hides it and its texts and options
// stay. The direction comes from the caller, not from the radio buttons, and the selection is not
// taken over unless the window has to open.
void FindWindow::findAgain(QWidget *parent, DocumentBuffer *buffer, bool backward)
{
    auto *window = parent->findChild<FindWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window || window->m_find->text().isEmpty()) {
        showFor(parent, buffer, Mode::Find);
        return;
    }
    if (backward)
        window->findPrevious();
    else
        window->findNext();
}

// Only visibility and title change: the replacement text survives a switch to Find and back.
void FindWindow::setMode(Mode mode)
{
    const bool replacing = mode == Mode::Replace;
    setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
    m_replaceLabel->setVisible(replacing);
    m_replace->setVisible(replacing);
    m_replaceOne->setVisible(replacing);
    m_replaceAll->setVisible(replacing);
    // Hidden controls give up their place in the layout, but the window keeps its old size until
    // it is told to shrink.
    adjustSize();
}

// Built afresh for each search, so the controls are the only place where the settings live.
// Nothing is checked here: an empty text or a bad expression goes to finder as it is.
finder::Query FindWindow::query() const
{
    finder::Query q;
    q.text = m_find->text();
    q.replacement = m_replace->text();
    q.options.matchCase = m_matchCase->isChecked();
    q.options.wholeWord = m_wholeWord->isChecked();
    q.options.regex = m_regex->isChecked();
    return q;
}

// The text on show, which during a search may be progress; the spoken addition from report is not
// part of it.
QString FindWindow::status() const
{
    return m_status->text();
}

bool FindWindow::backward() const
{
    return m_up->isChecked();
}

// Must run straight after the search, while the buffer's selection is still the match. A match of
// no length, which an expression can give, is told by its message alone.
void FindWindow::report(const finder::Result &result)
{
    // Each outcome is told as it comes, and a match with its line and text after it.
    const bool found =
        result.outcome == finder::Outcome::Found || result.outcome == finder::Outcome::Wrapped;
    QString spoken = result.message;
    if (found && m_buffer->selectionLength() > 0)
        spoken = spoken.isEmpty() ? matchSaid(*m_buffer)
                                  : spoken + QLatin1Char(' ') + matchSaid(*m_buffer);
    accessiblenames::announce(m_status, result.message, spoken);
}

// The callback holds a bare pointer to this window, so it must not be kept longer than the window
// lives.
finder::ShowProgress FindWindow::progress()
{
    return [this](const QString &text) { m_status->setText(text); };
}

void FindWindow::findNext()
{
    report(finder::findNext(*m_buffer, query(), false, progress()));
}

void FindWindow::findPrevious()
{
    report(finder::findNext(*m_buffer, query(), true, progress()));
}

void FindWindow::replaceOne()
{
    report(finder::replace(*m_buffer, query(), backward(), progress()));
}

// The only action that ignores the direction.
void FindWindow::replaceAll()
{
    m_status->setText(QStringLiteral("Replacing..."));
    report(finder::replaceAll(*m_buffer, query(), progress()));
}

void FindWindow::keyPressEvent(QKeyEvent *e)
{
    // F3 and Shift+F3 work here as in the text box.
    if (e->key() == Qt::Key_F3 && !(e->modifiers() & ~Qt::ShiftModifier)) {
        // Shift alone decides here, whatever the radio buttons say. F3 with Ctrl or Alt does not
        // get this far and goes to QDialog.
        if (e->modifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
        return;
    }
    // Esc closes the window and the text box takes the keys again. (While a long search
    // runs, Escape stops it instead; see sidework::run.)
    if (e->key() == Qt::Key_Escape) {
        close();
        if (parentWidget())
            parentWidget()->activateWindow();
        // Activating the main window does not choose a widget in it, so the focus is given to the
        // text box explicitly.
        m_buffer->setFocus(Qt::OtherFocusReason);
        return;
    }
    // QDialog turns Enter into a press of the default button, so the keys not handled above have
    // to reach it.
    QDialog::keyPressEvent(e);
}
