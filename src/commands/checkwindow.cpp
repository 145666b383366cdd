// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/checkwindow.h"

#include "buffer/documentbuffer.h"
#include "buffer/textmarks.h"
#include "buffer/textsearch.h"
#include "commands/findingslist.h"
#include "widgets/accessiblenames.h"
#include "widgets/enterpress.h"
#include "widgets/widgets3d.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

enum Column { LineColumn, ColumnColumn, SeverityColumn, MessageColumn };

QString checking()
{
    return QStringLiteral("Checking...");
}
QString outOfDate()
{
    return QStringLiteral("The text has changed since this check: Check Again.");
}

// A finding as a reader is told it, one short item: "line 14, column 12, warning: ...".
QString findingSaid(const htmlcheck::Finding &f)
{
    return QStringLiteral("line %1, column %2, %3: %4")
        .arg(f.line)
        .arg(f.column)
        .arg(f.severity.toLower(), f.message);
}

// Set up in the helper's process before it runs the helper; only calls that are safe
// between fork and exec.
void prepareHelper(pid_t editor)
{
    // It ends with the editor, however the editor ends (std::_Exit after an emergency save,
    // SIGKILL), and not only when the window ends it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != editor)
        ::_exit(EXIT_FAILURE);
    // Where memory runs out, the kernel ends the check before the editor and its text.
    const int adjust = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (adjust >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(adjust, "1000", 4);
        ::close(adjust);
    }
}

// Where each finding is in the text: the tag it names when it stands at a "<", otherwise
// the one character. The column counts characters from 1 as textsearch::positionAtColumn
// does, a tab reaching the next multiple of 8; the findings come in the order of the text,
// so each line is walked once for all of its findings, however many there are.
QList<textmarks::Range> places(const DocumentBuffer &buffer,
                               const QList<htmlcheck::Finding> &findings)
{
    constexpr qint64 tabWidth = 8;
    const bool utf8 = buffer.isUtf8();
    QList<textmarks::Range> ranges;
    ranges.reserve(findings.size());
    qint64 line = -1;
    qint64 start = 0;
    qint64 length = 0;
    const unsigned char *text = nullptr;
    qint64 at = 0;
    qint64 col = 1;
    qint64 lastColumn = 0;
    for (const htmlcheck::Finding &f : findings) {
        // Within a line the walk goes on from the finding before (the columns do not go
        // back: the first place at or past this column is not before the one found last).
        if (f.line != line || f.column < lastColumn) {
            line = f.line;
            start = textsearch::lineStart(buffer, line);
            length = qMax<qint64>(0, textsearch::lineEnd(buffer, line) - start);
            text = length > 0 ? reinterpret_cast<const unsigned char *>(buffer.SendScintilla(
                                    QsciScintillaBase::SCI_GETRANGEPOINTER,
                                    static_cast<unsigned long>(start), static_cast<long>(length)))
                              : nullptr;
            at = 0;
            col = 1;
        }
        lastColumn = f.column;
        // A UTF-8 continuation byte belongs to the character before it.
        for (; at < length; ++at) {
            if (utf8 && (text[at] & 0xC0) == 0x80)
                continue;
            if (col >= f.column)
                break;
            col = text[at] == '\t' ? ((col - 1) / tabWidth + 1) * tabWidth + 1 : col + 1;
        }
        const qint64 position = start + at;
        if (at >= length) {
            ranges.append({position, 0});
        } else if (text[at] == '<') {
            const void *close = std::memchr(text + at, '>', size_t(length - at));
            ranges.append(
                {position, close ? static_cast<const unsigned char *>(close) - (text + at) + 1
                                 : textsearch::positionAfter(buffer, position) - position});
        } else {
            ranges.append({position, textsearch::positionAfter(buffer, position) - position});
        }
    }
    return ranges;
}

} // namespace

CheckWindow::CheckWindow(DocumentBuffer *buffer, QWidget *parent)
    : QDialog(parent), m_buffer(buffer), m_helper(htmlcheck::helperPath())
{
    accessiblenames::installReaderInterfaces();
    setObjectName(QStringLiteral("CheckWindow"));
    setWindowTitle(QStringLiteral("Check HTML"));
    setModal(false);
    paintGrey(this);

    m_list = new FindingsList(this);
    m_list->setObjectName(QStringLiteral("CheckList"));
    m_list->setAccessibleName(QStringLiteral("Findings"));
    m_list->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"),
                             QStringLiteral("Severity"), QStringLiteral("Message")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(true);
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { activate(item); });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("CheckStatus"));
    accessiblenames::speaksOutcomes(m_status);

    QPushButton *again =
        enterpress::newButton(QStringLiteral("Check A&gain"), QStringLiteral("CheckAgain"), this);
    connect(again, &QPushButton::clicked, this, &CheckWindow::start);
    QPushButton *close =
        enterpress::newButton(QStringLiteral("Close"), QStringLiteral("CheckClose"), this);
    close->setToolTip(QStringLiteral("Close this window (Esc)"));
    close->setAccessibleDescription(QStringLiteral("Esc closes this window too."));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(again);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(640, 300);

    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        const auto seconds = (m_timeLimit.count() + 999) / 1000;
        endWith(
            seconds == 1
                ? QStringLiteral("Stopped: the check took longer than 1 second.")
                : QStringLiteral("Stopped: the check took longer than %1 seconds.").arg(seconds));
    });
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &CheckWindow::addSlice);
    connect(m_buffer, &DocumentBuffer::textChanging, this, &CheckWindow::textChanging);
}

CheckWindow::~CheckWindow()
{
    stop();
}

CheckWindow *CheckWindow::runFor(QWidget *parent, DocumentBuffer *buffer)
{
    auto *window = parent->findChild<CheckWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new CheckWindow(buffer, parent);
    window->show();
    window->raise();
    window->start();
    return window;
}

qint64 CheckWindow::checkProcessId() const
{
    return m_process ? m_process->processId() : 0;
}

void CheckWindow::start()
{
    stop();
    m_list->clear();
    textmarks::clearMarks(*m_buffer);
    m_status->setText(checking());
    m_outOfDate = false;
    m_buffer->reportNextChange();

    // The bytes as they stand in the buffer's encoding go to the helper on its standard
    // input; the findings come back on its standard output. What it says on standard
    // error (nothing, unless it fails) goes where the editor's own messages go.
    auto *process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setChildProcessModifier([editor = ::getpid()] { prepareHelper(editor); });
    connect(process, &QProcess::finished, this, &CheckWindow::ended);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            endWith(QStringLiteral("The check could not start: %1 cannot be run.")
                        .arg(QDir::toNativeSeparators(m_helper)));
    });
    setBusy(true);
    m_limit.start(m_timeLimit);
    process->start(m_helper,
                   {m_buffer->isUtf8() ? QStringLiteral("utf8") : QStringLiteral("latin1")});
    if (m_process != process)
        return; // it could not start, and the window said so
    process->write(m_buffer->wholeText());
    process->closeWriteChannel();
}

void CheckWindow::stop()
{
    m_limit.stop();
    m_slices.stop();
    m_pending.clear();
    setBusy(false);
    QProcess *process = std::exchange(m_process, nullptr);
    if (!process)
        return;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        // SIGKILL ends tidy wherever it is; this only collects the process, which takes
        // as long as the kernel takes to free its memory.
        if (!process->waitForFinished(5000)) {
            connect(process, &QProcess::finished, process, &QObject::deleteLater);
            return;
        }
    }
    process->deleteLater();
}

void CheckWindow::ended(int exitCode, QProcess::ExitStatus status)
{
    std::optional<QList<htmlcheck::Finding>> findings;
    if (status == QProcess::NormalExit && exitCode == 0)
        findings = htmlcheck::findingsIn(m_process->readAllStandardOutput());
    if (!findings) {
        endWith(QStringLiteral("The check failed: tidy ended without a result."));
        return;
    }
    stop();
    deliver(*findings);
}

void CheckWindow::endWith(const QString &status)
{
    stop();
    m_status->setText(status);
    emit finished();
}

void CheckWindow::hideEvent(QHideEvent *event)
{
    // Closed (Close, Escape, the title bar), not just hidden with the main window.
    if (!event->spontaneous() && isChecking()) {
        stop();
        m_status->setText(QStringLiteral("The check was stopped."));
    }
    QDialog::hideEvent(event);
}

void CheckWindow::deliver(const QList<htmlcheck::Finding> &findings)
{
    m_pending = findings;
    m_listed = 0;
    setBusy(true);
    addSlice();
}

void CheckWindow::addSlice()
{
    // A page can have a great many findings; they go into the list a slice at a time, and
    // the window handles its events in between.
    constexpr qsizetype slice = 2000;
    const qsizetype end = qMin(m_pending.size(), m_listed + slice);
    QList<QTreeWidgetItem *> items;
    items.reserve(end - m_listed);
    for (qsizetype i = m_listed; i < end; ++i) {
        const htmlcheck::Finding &f = m_pending.at(i);
        auto *item = new QTreeWidgetItem(
            {QString::number(f.line), QString::number(f.column), f.severity, f.message});
        item->setData(LineColumn, Qt::UserRole, f.line);
        item->setData(ColumnColumn, Qt::UserRole, f.column);
        // The row as a reader is told it: the whole finding (FindingsList).
        item->setData(LineColumn, Qt::AccessibleTextRole, findingSaid(f));
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    if (m_listed == 0) {
        for (int c = LineColumn; c < MessageColumn; ++c)
            m_list->resizeColumnToContents(c);
    }
    m_listed = end;
    if (m_listed < m_pending.size()) {
        m_slices.start();
        return;
    }
    const QList<htmlcheck::Finding> findings = std::exchange(m_pending, {});
    setBusy(false);
    // The places of a text that has changed since are not this text's: no marks.
    if (!m_outOfDate)
        textmarks::setMarks(*m_buffer, places(*m_buffer, findings));
    const QString status = m_outOfDate          ? outOfDate()
                           : findings.isEmpty() ? QStringLiteral("No problems found.")
                           : findings.size() == 1
                               ? QStringLiteral("1 finding.")
                               : QStringLiteral("%1 findings.").arg(findings.size());
    // A reader hears the count and the first finding as the check ends.
    accessiblenames::announce(m_status, status,
                              m_outOfDate || findings.isEmpty()
                                  ? status
                                  : status + QLatin1Char(' ') + findingSaid(findings.first()));
    emit finished();
}

void CheckWindow::textChanging()
{
    m_outOfDate = true;
    // The text is about to change; the marks go, and the window says so, once it has.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_outOfDate)
                return; // checked again meanwhile
            textmarks::clearMarks(*m_buffer);
            if (!isChecking())
                m_status->setText(outOfDate());
        },
        Qt::QueuedConnection);
}

void CheckWindow::activate(QTreeWidgetItem *item)
{
    if (m_outOfDate) {
        m_status->setText(
            QStringLiteral("The text has changed since this check: Check Again to go there."));
        return;
    }
    const qint64 line = item->data(LineColumn, Qt::UserRole).toLongLong();
    const qint64 column = item->data(ColumnColumn, Qt::UserRole).toLongLong();
    textsearch::showRange(*m_buffer, textsearch::positionAtColumn(*m_buffer, line, column), 0);
    if (parentWidget())
        parentWidget()->activateWindow();
    m_buffer->setFocus(Qt::OtherFocusReason);
}

void CheckWindow::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}
