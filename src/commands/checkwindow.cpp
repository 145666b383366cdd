// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/checkwindow.h"

#include "buffer/documentbuffer.h"
#include "buffer/textmarks.h"
#include "buffer/textsearch.h"
#include "widgets/enterpress.h"
#include "widgets/widgets3d.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

enum Column { LineColumn, ColumnColumn, SeverityColumn, MessageColumn };

// Where a finding is in the text: the tag it names when it stands at a "<", otherwise
// the one character.
textmarks::Range place(const DocumentBuffer &buffer, qint64 line, qint64 column)
{
    const qint64 start = textsearch::positionAtColumn(buffer, line, column);
    const qint64 end = textsearch::lineEnd(buffer, line);
    if (start >= end)
        return {start, 0};
    const textsearch::Options exact{true, false, false};
    if (textsearch::find(buffer, QByteArrayLiteral("<"), exact, start, start + 1).found()) {
        const textsearch::Match close =
            textsearch::find(buffer, QByteArrayLiteral(">"), exact, start, end);
        if (close.found())
            return {start, close.end() - start};
    }
    return {start, textsearch::positionAfter(buffer, start) - start};
}

} // namespace

CheckWindow::CheckWindow(DocumentBuffer *buffer, QWidget *parent)
    : QDialog(parent), m_buffer(buffer)
{
    setObjectName(QStringLiteral("CheckWindow"));
    setWindowTitle(QStringLiteral("Check HTML"));
    setModal(false);
    paintGrey(this);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("CheckList"));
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

    auto *again = new QPushButton(QStringLiteral("Check A&gain"), this);
    again->setObjectName(QStringLiteral("CheckAgain"));
    again->setAutoDefault(false);
    enterpress::install(again);
    connect(again, &QPushButton::clicked, this, &CheckWindow::start);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CheckClose"));
    close->setToolTip(QStringLiteral("Close this window (Esc)"));
    close->setAccessibleDescription(QStringLiteral("Esc closes this window too."));
    close->setAutoDefault(false);
    enterpress::install(close);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(again);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(640, 300);
}

CheckWindow::~CheckWindow()
{
    // A check still running reads its own copy of the text; it is waited for, not cut off.
    for (QThread *thread : std::as_const(m_threads)) {
        thread->wait();
        delete thread;
    }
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

void CheckWindow::start()
{
    const int generation = ++m_generation;
    m_checking = true;
    m_list->clear();
    textmarks::clearMarks(*m_buffer);
    m_status->setText(QStringLiteral("Checking..."));
    // The bytes as they stand in the buffer's encoding; tidy gets a copy of its own.
    const QByteArray bytes = m_buffer->wholeText();
    const bool utf8 = m_buffer->isUtf8();
    if (bytes.size() < threadedFrom) {
        deliver(generation, htmlcheck::check(bytes, utf8));
        return;
    }
    auto findings = std::make_shared<QList<htmlcheck::Finding>>();
    QThread *thread =
        QThread::create([findings, bytes, utf8] { *findings = htmlcheck::check(bytes, utf8); });
    m_threads.append(thread);
    connect(thread, &QThread::finished, this, [this, thread, findings, generation] {
        m_threads.removeOne(thread);
        thread->deleteLater();
        deliver(generation, *findings);
    });
    if (!m_busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busy = true;
    }
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        // No thread would start (the process limit reached): the page is checked here.
        m_threads.removeOne(thread);
        delete thread;
        deliver(generation, htmlcheck::check(bytes, utf8));
    }
}

void CheckWindow::deliver(int generation, const QList<htmlcheck::Finding> &findings)
{
    if (generation != m_generation)
        return;
    if (m_busy) {
        QApplication::restoreOverrideCursor();
        m_busy = false;
    }
    m_checking = false;
    QList<textmarks::Range> ranges;
    QList<QTreeWidgetItem *> items;
    for (const htmlcheck::Finding &f : findings) {
        auto *item = new QTreeWidgetItem(
            {QString::number(f.line), QString::number(f.column), f.severity, f.message});
        item->setData(LineColumn, Qt::UserRole, f.line);
        item->setData(ColumnColumn, Qt::UserRole, f.column);
        items.append(item);
        ranges.append(place(*m_buffer, f.line, f.column));
    }
    m_list->addTopLevelItems(items);
    for (int c = LineColumn; c < MessageColumn; ++c)
        m_list->resizeColumnToContents(c);
    textmarks::setMarks(*m_buffer, ranges);
    m_status->setText(findings.isEmpty()     ? QStringLiteral("No problems found.")
                      : findings.size() == 1 ? QStringLiteral("1 finding.")
                                             : QStringLiteral("%1 findings.").arg(findings.size()));
    emit finished();
}

void CheckWindow::activate(QTreeWidgetItem *item)
{
    const qint64 line = item->data(LineColumn, Qt::UserRole).toLongLong();
    const qint64 column = item->data(ColumnColumn, Qt::UserRole).toLongLong();
    textsearch::showRange(*m_buffer, textsearch::positionAtColumn(*m_buffer, line, column), 0);
    if (parentWidget())
        parentWidget()->activateWindow();
    m_buffer->setFocus(Qt::OtherFocusReason);
}
