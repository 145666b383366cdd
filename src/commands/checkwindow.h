// SPDX-License-Identifier: GPL-3.0-or-later
// The Check HTML window, object name CheckWindow: the findings of the last check of the
// page (line, column, severity, message) in a list that stays open beside the main window.
// Activating a finding puts the caret on its place; the places are marked in the text.
//
// Tidy's time follows the nesting of the page, not its size, and cannot be cut short where
// it runs, so every page is checked in a helper program (htmlcheck::helperPath()) that the
// window ends at once when the check is no longer wanted: on Close, on Check Again or a
// new check, when the window goes with the editor, and when the check runs past its time
// limit. The window never waits for tidy. Once the text changes, the list describes a text
// that is no longer there: the window says so and no longer goes to its places until the
// page is checked again.
#pragma once

#include "commands/htmlcheck.h"

#include <QDialog>
#include <QList>
#include <QProcess>
#include <QTimer>

#include <chrono>

class DocumentBuffer;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CheckWindow : public QDialog {
    Q_OBJECT
public:
    CheckWindow(DocumentBuffer *buffer, QWidget *parent);
    ~CheckWindow() override;

    // The window of the main window parent, made on first use, shown with a new check of
    // the document as it stands.
    static CheckWindow *runFor(QWidget *parent, DocumentBuffer *buffer);

    // Checks the document as it stands now; a check still running is ended first.
    void start();
    // True from the start of a check until its findings are all listed.
    bool isChecking() const { return m_process != nullptr || m_slices.isActive(); }
    // The helper's process while a check runs; 0 otherwise.
    qint64 checkProcessId() const;

    // A check that runs longer than this is ended, and the window says so.
    static constexpr std::chrono::milliseconds defaultTimeLimit{60000};
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    // The program a check runs, htmlcheck::helperPath() unless set.
    void setHelper(const QString &program) { m_helper = program; }

signals:
    // A check came to an end of its own: its findings are listed, or the status line says
    // why there are none (the time limit, a failure). Not sent for a check that was ended
    // by Close, Check Again or a new check.
    void finished();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    // Ends the running check's process, if any, without waiting for tidy.
    void stop();
    void ended(int exitCode, QProcess::ExitStatus status);
    void endWith(const QString &status);
    void deliver(const QList<htmlcheck::Finding> &findings);
    void addSlice();
    void textChanging();
    void activate(QTreeWidgetItem *item);
    void setBusy(bool busy);

    DocumentBuffer *m_buffer;
    QTreeWidget *m_list;
    QLabel *m_status;
    QProcess *m_process = nullptr;
    QString m_helper;
    QTimer m_limit;
    // The findings of the check that ended, the first m_listed of them in the list.
    QList<htmlcheck::Finding> m_pending;
    qsizetype m_listed = 0;
    QTimer m_slices;
    std::chrono::milliseconds m_timeLimit = defaultTimeLimit;
    bool m_outOfDate = false;
    // The busy cursor is up while a check runs.
    bool m_busy = false;
};
