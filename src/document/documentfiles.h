// SPDX-License-Identifier: GPL-3.0-or-later
// The open document's name, shown in the window caption, and the file commands: New,
// Open, the two Save As commands, Close, Exit and Print.
#pragma once

#include "fileio/fileio.h"
#include "platform/platform.h"
#include "version.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class EarlyLoad;
class FileDialogSettings;
class DocumentBuffer;
class QWidget;

class DocumentFiles : public QObject {
    Q_OBJECT
public:
    DocumentFiles(QWidget *window, DocumentBuffer *buffer, Platform &platform);
    ~DocumentFiles() override;

    static QString captionPrefix()
    {
        return QStringLiteral("HTML Tapestrel " TAPESTREL_VERSION " - ");
    }
    static QString untitled() { return QStringLiteral("Untitled"); }

    // The document's name: "Untitled" or the full path it was opened from. The window
    // caption is the prefix followed by the name.
    void setCurrentFile(const QString &name);
    QString currentFileName() const { return m_currentFile; }
    // The file the text on show was last read from or written to (Save As included, which
    // leaves the name alone); empty for a text never read or written.
    QString lastFile() const { return m_lastFile; }
    // The window caption for a document of that name.
    static QString captionFor(const QString &name) { return captionPrefix() + name; }

    FileDialogSettings *fileDialog() const { return m_dialog; }

    void newDocument();
    void open();
    // Open for a path that came from elsewhere than the dialog (named on the command line,
    // dropped on the window): everything Open does once its dialog has returned the path.
    void openPath(const QString &path);
    // The file named on the command line, being read already: the first open takes its
    // document when it is for the same path, and lets it go otherwise.
    void setEarlyLoad(std::unique_ptr<EarlyLoad> early);
    // Save As from the button: an existing file is replaced without a question.
    void saveAsReplacing();
    // Save As from the menu: asks before replacing an existing file.
    void saveAsAskingToReplace();
    void close();
    void print();
    // Asks "Are you sure you want to exit?"; true when the answer is not No.
    bool confirmExit();

    // Asked before Open reads a file (given its path): true when it showed another text in
    // its place (the unsaved changes a journal kept for that file), so the file is not read.
    void setBeforeRead(std::function<bool(const QString &path)> beforeRead)
    {
        m_beforeRead = std::move(beforeRead);
    }
    // Told of a save's temporary file as it is made and once it is complete, just before
    // it takes the file's name.
    void setSaveWatch(fileio::SaveWatch watch) { m_saveWatch = std::move(watch); }

signals:
    // The caption names another document (after New, Open, Close, or Undo of one of them).
    void currentFileChanged(const QString &name);
    // The document's text, with the saved tail, is now the whole of the file at path.
    void documentWritten(const QString &path);

private:
    void focusBuffer();
    // Shows the file dialog; when it is cancelled the focus goes back to the text and
    // nothing is chosen.
    std::optional<QString> choose(FileDialogKind kind);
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
    // "Untitled" or the path of the file on show; the caption shows it.
    QString m_currentFile = untitled();
    QString m_lastFile;
    // True while a file is being read into a new document.
    bool m_loading = false;
    // The file last asked for while another one was loading.
    std::optional<QString> m_pending;
    std::function<bool(const QString &path)> m_beforeRead;
    fileio::SaveWatch m_saveWatch;
    std::unique_ptr<EarlyLoad> m_early;
};
