// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/emergencysave.h"

#include "buffer/documentbuffer.h"
#include "document/documentfiles.h"
#include "document/documentjournal.h"
#include "fileio/fileio.h"
#include "fileio/recoveryfolder.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may do next to nothing: it writes the signal's number into this pipe,
// and the event loop reads it and does the work. These, and the one instance the handlers
// reach, are process-wide by nature.
int signalPipe[2] = {-1, -1};
EmergencySave *instance = nullptr;
QtMessageHandler previousHandler = nullptr;

constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Whether the file at path holds exactly the bytes of text.
bool sameAsFile(const QString &path, QByteArrayView text)
{
    fileio::ReadableFile file(path);
    if (file.status() != fileio::ReadStatus::Ok || file.size() != text.size())
        return false;
    qint64 at = 0;
    const bool read = file.readPieces(
        [&](const char *data, qint64 n) {
            if (at + n > text.size() || std::memcmp(text.data() + at, data, size_t(n)))
                return false;
            at += n;
            return true;
        },
        false);
    return read && at == text.size();
}

} // namespace

EmergencySave::EmergencySave(DocumentBuffer *buffer, DocumentFiles *files, QObject *parent)
    : QObject(parent), m_buffer(buffer), m_files(files)
{
    Q_ASSERT(!instance);
    instance = this;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &EmergencySave::signalled);
        struct sigaction action {};
        action.sa_handler = &EmergencySave::onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int s : handledSignals)
            if (::sigaction(s, &action, nullptr) != 0) {
                // Refused only for a signal that cannot be caught, and these can be.
            }
    }
    // When the display goes away, the toolkit says so and ends the program at once; the
    // text is kept on its way out.
    previousHandler = qInstallMessageHandler(&EmergencySave::onMessage);
}

EmergencySave::~EmergencySave()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    for (int s : handledSignals)
        ::signal(s, SIG_DFL);
    delete m_notifier;
    for (int &fd : signalPipe) {
        if (fd >= 0 && ::close(fd) != 0) {
            // A pipe of this process's own, holding no data anyone waits for.
        }
        fd = -1;
    }
    instance = nullptr;
}

void EmergencySave::onSignal(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    if (::write(signalPipe[1], &number, 1) < 0) {
        // Nothing a handler could do about it.
    }
    errno = saved;
}

void EmergencySave::onMessage(QtMsgType type, const QMessageLogContext &context,
                              const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    // The toolkit's words when the X connection breaks, right before it ends the program.
    if (type == QtWarningMsg && instance &&
        message.startsWith(QLatin1String("The X11 connection broke"))) {
        instance->keepAndReport(QStringLiteral("the connection to the display broke"));
        // As the toolkit would, but without running destructors under its threads.
        std::_Exit(EXIT_FAILURE);
    }
}

void EmergencySave::signalled()
{
    char number = 0;
    if (::read(signalPipe[0], &number, 1) != 1)
        return;
    const int signal = number;
    keepAndReport(QStringLiteral("ended by SIG%1").arg(QLatin1String(sigabbrev_np(signal))));
    // Ends as the signal would have ended it, so whoever sent it sees that.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void EmergencySave::keepAndReport(const QString &reason) const
{
    bool failed = false;
    const QStringList kept = keep(&failed);
    // The kept texts say all the journals would; where one could not be kept, its journal
    // is all there is.
    if (!failed && m_journal)
        m_journal->discardAll();
    const QString text = endMessage(reason, kept, failed);
    if (!text.isEmpty()) {
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
}

QString EmergencySave::endMessage(const QString &reason, const QStringList &kept, bool failed)
{
    if (failed)
        return QStringLiteral("tapestrel: %1; the unsaved text could not be kept\n").arg(reason);
    if (kept.isEmpty())
        return QString();
    const QString where = kept.size() == 1
                              ? QStringLiteral("the unsaved text is kept in %1").arg(kept.first())
                              : QStringLiteral("the unsaved texts are kept in %1")
                                    .arg(kept.join(QLatin1String(" and ")));
    return QStringLiteral("tapestrel: %1; %2\n"
                          "(tapestrel --recover lists the kept texts and opens one)\n")
        .arg(reason, where);
}

QStringList EmergencySave::keep(bool *failed) const
{
    if (failed)
        *failed = false;
    QStringList kept;
    // The text on show, then the one a New or Open replaced, which Undo would bring back.
    const auto keepText = [&](QByteArrayView text, const QString &name) {
        const bool untitled = name == DocumentFiles::untitled();
        if (untitled ? text.isEmpty() : sameAsFile(name, text))
            return;
        const QString path = fileio::keepInRecoveryFolder(untitled ? QString() : name,
                                                          QStringLiteral("unsaved"), text);
        if (path.isEmpty() && failed)
            *failed = true;
        if (!path.isEmpty())
            kept << path;
    };
    keepText(m_buffer->textView(), m_files->currentFileName());
    if (m_buffer->hasKeptDocument()) {
        QString label;
        const QByteArray replaced = m_buffer->keptDocumentText(&label);
        keepText(replaced, label);
    }
    return kept;
}
