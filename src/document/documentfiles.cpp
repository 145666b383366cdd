// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/documentfiles.h"

#include "buffer/documentbuffer.h"
#include "buffer/earlyload.h"
#include "document/filedialogsettings.h"
#include "fileio/fileio.h"
#include "fileio/filenames.h"
#include "platform/platform.h"

#include <QLoggingCategory>
#include <QWidget>

#include <new>

#include <utility>

namespace {

const QString writeWarning = QStringLiteral("Error occurred trying to close file, please retry.");

// Why a file command failed, beyond what the user is told, for a developer to see:
// QT_LOGGING_RULES="tapestrel.files.info=true".
Q_LOGGING_CATEGORY(fileCommands, "tapestrel.files", QtWarningMsg)

// The cause of a failed read, in a developer's words.
QString readCause(const fileio::ReadError &error, LoadStatus loaded)
{
    QString cause;
    switch (error.kind) {
    case fileio::ReadStatus::CannotOpen:
        cause = QStringLiteral("cannot open");
        break;
    case fileio::ReadStatus::CannotRead:
        cause = QStringLiteral("not a regular file");
        break;
    case fileio::ReadStatus::ReadFailed:
        cause = QStringLiteral("read failed");
        break;
    case fileio::ReadStatus::Ok:
        // Read as far as the text box would take it.
        switch (loaded) {
        case LoadStatus::Loaded:
        case LoadStatus::ReadFailed:
            break;
        case LoadStatus::TooLarge:
            cause = QStringLiteral("too large");
            break;
        case LoadStatus::OutOfMemory:
            cause = QStringLiteral("out of memory");
            break;
        case LoadStatus::LinesTooLong:
            cause = QStringLiteral("too many bytes in long lines");
            break;
        }
        break;
    }
    if (error.systemError != 0)
        cause += QStringLiteral(": ") + fileio::systemText(error.systemError);
    return cause;
}

void logOpenFailure(const QString &path, const QString &cause)
{
    qCInfo(fileCommands).noquote() << QStringLiteral("open of %1 failed: %2").arg(path, cause);
}

} // namespace

DocumentFiles::DocumentFiles(QWidget *window, DocumentBuffer *buffer, Platform &platform)
    : QObject(window), m_window(window), m_buffer(buffer), m_platform(platform),
      m_dialog(new FileDialogSettings(window))
{
    setObjectName(QStringLiteral("DocumentFiles"));
    // Undo right after New, Open, a drop or Close brings back the document they replaced,
    // and its name with it; Redo the other way round.
    connect(buffer, &DocumentBuffer::documentRestored, this, &DocumentFiles::setCurrentFile);
}

// A read still going when the window goes is stopped and waited for.
DocumentFiles::~DocumentFiles() = default;

void DocumentFiles::setCurrentFile(const QString &name)
{
    m_currentFile = name;
    m_lastFile = name == untitled() ? QString() : name;
    // A byte of the name that is no UTF-8 shows as U+FFFD, as file managers show it; the
    // name itself keeps the byte, so the file is read and saved under its own name.
    // The window title takes "[*]" for a modified mark and drops it; doubled, it shows as
    // written, so a path holding it is shown exactly.
    QString title = captionFor(fileio::displayName(name));
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    m_window->setWindowTitle(title);
    emit currentFileChanged(name);
}

void DocumentFiles::focusBuffer()
{
    m_buffer->setFocus(Qt::OtherFocusReason);
}

bool DocumentFiles::ask(const QString &question)
{
    MessageRequest request;
    request.text = question;
    request.buttons = MessageButtons::YesNo;
    // Only No counts as No.
    return m_platform.message(m_window, request) != MessageAnswer::No;
}

void DocumentFiles::warn(const QString &text, const QString &title)
{
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = MessageIcon::Exclamation;
    m_platform.message(m_window, request);
}

bool DocumentFiles::writeDocument(const QString &path)
{
    fileio::WriteError error;
    if (fileio::writeDocument(path, m_buffer->textView(), &error, m_saveWatch)) {
        m_lastFile = path;
        emit documentWritten(path);
        return true;
    }
    // The warning goes on to say what went wrong, so the user knows what to change
    // before trying again.
    warn(writeWarning + QStringLiteral("\n\n") + fileio::describe(error));
    return false;
}

std::optional<QString> DocumentFiles::choose(FileDialogKind kind)
{
    std::optional<QString> chosen = m_dialog->show(m_platform, m_window, kind);
    if (!chosen)
        focusBuffer();
    return chosen;
}

void DocumentFiles::newDocument()
{
    // Only a document that could be made takes the caption; without memory for it the
    // one on show stays, named as it was.
    if (m_buffer->setWholeTextKeepingPrevious(QByteArray(), currentFileName(), untitled()) ==
        LoadStatus::Loaded)
        setCurrentFile(untitled());
    else
        warn(QStringLiteral("There is not enough memory for a new document. The document is "
                            "unchanged."));
    focusBuffer();
}

void DocumentFiles::open()
{
    if (const std::optional<QString> chosen = choose(FileDialogKind::Open))
        openPath(*chosen);
}

void DocumentFiles::openPath(const QString &path)
{
    // While a large file loads the application goes on handling queued work, a file
    // dropped on the window among it. Such a file is opened once the load is over, so the
    // file asked for last is the one that stays on show.
    if (m_loading) {
        m_pending = path;
        return;
    }
    for (std::optional<QString> next = path; next; next = std::exchange(m_pending, std::nullopt))
        readPath(*next);
}

void DocumentFiles::setEarlyLoad(std::unique_ptr<EarlyLoad> early)
{
    m_early = std::move(early);
}

void DocumentFiles::readPath(const QString &path)
{
    // Only the first open can use what was read early; any other lets it go at once.
    std::unique_ptr<EarlyLoad> early = std::move(m_early);
    if (early && early->path() != path)
        early.reset();
    // The path is offered the next time the dialog shows, as one chosen in it is.
    m_dialog->setFileName(path);
    // The document on show is never read again over itself. The test compares the caption
    // the file would get with the present one as exact strings, so another spelling of the
    // same path counts as another file.
    if (captionFor(path) == captionFor(m_currentFile))
        return;
    if (m_beforeRead && m_beforeRead(path)) {
        focusBuffer();
        return;
    }
    if (early) {
        m_loading = true;
        std::optional<DocumentLoader::Result> read = early->take(DocumentBuffer::maximumLength());
        early.reset();
        const bool taken =
            read && m_buffer->takeKeepingPrevious(std::move(*read), currentFileName(), path) ==
                        LoadStatus::Loaded;
        m_loading = false;
        if (taken) {
            setCurrentFile(path);
            focusBuffer();
            return;
        }
        // Anything but the whole file, unchanged, is read again the usual way, which also
        // tells the user what went wrong.
    }

    fileio::ReadableFile file(path);
    switch (file.status()) {
    case fileio::ReadStatus::CannotOpen:
        logOpenFailure(path, readCause(file.error(), LoadStatus::Loaded));
        focusBuffer();
        return;
    case fileio::ReadStatus::CannotRead:
    case fileio::ReadStatus::ReadFailed:
        logOpenFailure(path, readCause(file.error(), LoadStatus::Loaded));
        openError();
        return;
    case fileio::ReadStatus::Ok:
        break;
    }
    // The file goes straight into a new document, which replaces the one on show only
    // when all of it could be read.
    m_loading = true;
    const LoadStatus loaded = m_buffer->loadKeepingPrevious(file, currentFileName(), path);
    m_loading = false;
    if (loaded != LoadStatus::Loaded) {
        logOpenFailure(path, readCause(file.error(), loaded));
        openError();
        return;
    }
    // Only now, with the text in place, does the caption name the new file.
    setCurrentFile(path);
    focusBuffer();
}

void DocumentFiles::openError()
{
    warn(QStringLiteral("Error encountered while trying to open file.  File could be too large or "
                        "not a text file."),
         QStringLiteral("Open Error"));
    focusBuffer();
}

void DocumentFiles::saveAsReplacing()
{
    // An existing file is replaced without a question. A failed write is reported as the
    // other Save As reports it, so it never looks like a saved document.
    if (const std::optional<QString> chosen = choose(FileDialogKind::SaveAs)) {
        writeDocument(*chosen);
        focusBuffer();
    }
}

void DocumentFiles::saveAsAskingToReplace()
{
    const std::optional<QString> chosen = choose(FileDialogKind::SaveAs);
    if (!chosen)
        return;
    const std::optional<bool> present = fileio::exists(*chosen);
    // Not being able to tell whether the file exists counts as a failed write.
    if (!present) {
        warn(writeWarning);
        return;
    }
    if (*present && !ask(QStringLiteral("Overwrite existing file?")))
        return;
    writeDocument(*chosen);
}

void DocumentFiles::close()
{
    if (!ask(QStringLiteral("Save file before closing?"))) {
        newDocument();
        return;
    }
    const std::optional<QString> chosen = choose(FileDialogKind::SaveAs);
    if (!chosen)
        return;
    // The document stays open when it could not be written, so the user may try again.
    if (!writeDocument(*chosen))
        return;
    newDocument();
}

void DocumentFiles::print()
{
    bool printed = false;
    // The printed text is a copy of the whole document; without memory for it the print
    // fails like any other.
    try {
        printed = m_platform.printText(m_buffer->decode(m_buffer->wholeText()));
    } catch (const std::bad_alloc &) {
    }
    if (!printed)
        warn(QStringLiteral("The document could not be printed."));
    focusBuffer();
}

bool DocumentFiles::confirmExit()
{
    return ask(QStringLiteral("Are you sure you want to exit?"));
}
