// SPDX-License-Identifier: GPL-3.0-or-later
// The Check HTML window, object name CheckWindow: the findings of the last check of the
// page (line, column, severity, message) in a list that stays open beside the main window.
// Activating a finding puts the caret on its place; the places are marked in the text.
// Large pages are checked on a thread of their own, so the window goes on repainting.
#pragma once

#include "commands/htmlcheck.h"

#include <QDialog>
#include <QList>

class DocumentBuffer;
class QLabel;
class QThread;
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

    // Checks the document now; the findings of a check still running are dropped.
    void start();
    bool isChecking() const { return m_checking; }
    // Checks on threads of their own still running, those dropped included.
    qsizetype runningThreads() const { return m_threads.size(); }
    // Pages from this size on are checked on a thread of their own.
    static constexpr qint64 threadedFrom = 256 * 1024;

signals:
    void finished();

private:
    void deliver(int generation, const QList<htmlcheck::Finding> &findings);
    void activate(QTreeWidgetItem *item);

    DocumentBuffer *m_buffer;
    QTreeWidget *m_list;
    QLabel *m_status;
    int m_generation = 0;
    bool m_checking = false;
    // The busy cursor is up while a check runs on its thread.
    bool m_busy = false;
    QList<QThread *> m_threads;
};
