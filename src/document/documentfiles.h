// SPDX-License-Identifier: GPL-3.0-or-later
// The open document's name in the window caption, and the file commands: New, Open,
// Save As (toolbar and menu variants), Close, Exit and Print.
#pragma once

#include "platform/platform.h"

#include <QObject>
#include <QString>

#include <optional>

class FileDialogSettings;
class DocumentBuffer;
class QWidget;

class DocumentFiles : public QObject {
    Q_OBJECT
public:
    DocumentFiles(QWidget *window, DocumentBuffer *buffer, Platform &platform);

    static QString captionPrefix() { return QStringLiteral("HTML Tapestrel 2.0 - "); }
    static QString untitled() { return QStringLiteral("Untitled"); }

    // Sets the caption to the prefix followed by the name.
    void showName(const QString &name);
    // The name after the prefix: "Untitled" or the full path of the opened file.
    QString currentFileName() const;

    FileDialogSettings *fileDialog() const { return m_dialog; }

    void newDocument();
    void open();
    // Open for a path that came from elsewhere than the dialog (named on the command line,
    // dropped on the window): everything Open does once its dialog has returned the path.
    void openPath(const QString &path);
    void saveAsToolbar();
    void saveAsMenu();
    void close();
    void print();
    // Asks "Are you sure you want to exit?"; true when the answer is not No.
    bool confirmExit();

private:
    void focusBuffer();
    // A question with Yes and No; false only for the answer No.
    bool ask(const QString &question);
    // A warning with the exclamation icon and OK.
    void warn(const QString &text, const QString &title = tapestrel::appTitle);
    void openError();
    // Open once its dialog has returned the path, for one file.
    void readPath(const QString &path);
    // The document write that Save As and Close share; on failure it warns, saying why.
    bool writeDocument(const QString &path);

    QWidget *m_window;
    DocumentBuffer *m_buffer;
    Platform &m_platform;
    FileDialogSettings *m_dialog;
    // True while a file is being read into a new document.
    bool m_loading = false;
    // The file last asked for while another one was loading.
    std::optional<QString> m_pending;
};
