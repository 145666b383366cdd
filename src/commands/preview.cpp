// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/preview.h"

#include "buffer/documentbuffer.h"
#include "fileio/fileio.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace {

// The head and a base of the page's own stand near its start; this much is looked through.
constexpr qsizetype searchedPrefix = 1 << 20;

// Writes the buffer's text to a private copy and opens that in the browser. showFor finds or makes
// the one Preview under a window; show has withBase add the document's folder to the text, writes
// the copy and reports a failure through Platform. The copy stays for the browser to read and is
// removed when the Preview is destroyed with its window.
bool isTagEnd(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Where the start tag <name ...> ends (after its ">"), or -1 when there is none.
qsizetype afterStartTag(const QByteArray &lower, const char *name)
{
    const QByteArray open = QByteArray("<") + name;
    for (qsizetype at = lower.indexOf(open); at >= 0; at = lower.indexOf(open, at + 1)) {
        const qsizetype next = at + open.size();
        // The character after the name tells "<head>" from "<header>", which is passed over. For
        // "<head>" at 0, next is 5 and the result 6.
        if (next < lower.size() && isTagEnd(lower[next])) {
            const qsizetype close = lower.indexOf('>', next);
            return close < 0 ? -1 : close + 1;
        }
    }
    return -1;
}

} // namespace

Preview::Preview(QWidget *window, DocumentBuffer *buffer, Platform &platform)
    : QObject(window), m_window(window), m_buffer(buffer), m_platform(platform)
{
    setObjectName(QStringLiteral("Preview"));
}

Preview::~Preview()
{
    if (m_written)
        QFile::remove(copyPath());
}

QString Preview::folder()
{
    // The runtime folder lives in memory and goes at logout; the cache is the fallback.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base + QStringLiteral("/tapestrel-preview");
}

QString Preview::copyPath() const
{
    // The process number keeps running programs from writing over each other's page; a further
    // preview replaces the earlier copy.
    return folder() + QStringLiteral("/page-%1.html").arg(QCoreApplication::applicationPid());
}

QByteArray Preview::withBase(QByteArrayView text, const QString &folder)
{
    QByteArray page = text.toByteArray();
    if (folder.isEmpty())
        return page;
    // Lowering works byte for byte, so a position found in lower is also right in page.
    const QByteArray lower = text.first(qMin(text.size(), searchedPrefix)).toByteArray().toLower();
    if (afterStartTag(lower, "base") >= 0)
        return page;
    // The closing slash matters: without it a browser takes the last folder for a file name and
    // resolves links one level too high.
    QByteArray href = QUrl::fromLocalFile(QDir(folder).absolutePath() + QLatin1Char('/'))
                          .toEncoded(QUrl::FullyEncoded);
    // In an attribute, "&" begins a character reference, so a folder name holding one has to be
    // escaped.
    href.replace('&', "&amp;");
    const QByteArray base = "<base href=\"" + href + "\">";
    // Tried from the best place down: in "<html><head><title>" the base goes in at 12, after the
    // head tag. Without head or html it follows the doctype, which must stay first or the browser
    // may switch to quirks mode, and otherwise it goes after a byte order mark, 3 bytes long.
    qsizetype at = afterStartTag(lower, "head");
    if (at < 0)
        at = afterStartTag(lower, "html");
    if (at < 0)
        at = afterStartTag(lower, "!doctype");
    if (at < 0)
        at = lower.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return page.insert(at, base);
}

// Buffer and platform are used only when the Preview is made; later calls pass on just the path.
void Preview::showFor(QWidget *window, DocumentBuffer *buffer, Platform &platform,
                      const QString &documentPath)
{
    auto *preview = window->findChild<Preview *>(QString(), Qt::FindDirectChildrenOnly);
    if (!preview)
        preview = new Preview(window, buffer, platform);
    preview->show(documentPath);
}

void Preview::show(const QString &documentPath)
{
    MessageRequest problem;
    problem.icon = MessageIcon::Exclamation;
    // Kept empty for an unsaved document, so that withBase adds no base.
    const QString folderPath =
        documentPath.isEmpty() ? QString() : QFileInfo(documentPath).absolutePath();
    if (!QDir().mkpath(folder()) ||
        !fileio::writePrivateFile(copyPath(), withBase(m_buffer->textView(), folderPath))) {
        problem.text = QStringLiteral("The page could not be written for the browser in %1.")
                           .arg(QDir::toNativeSeparators(folder()));
        m_platform.message(m_window, problem);
        return;
    }
    // Set before the browser is tried, so the copy is removed later even if none starts.
    m_written = true;
    if (!m_platform.openInBrowser(QUrl::fromLocalFile(copyPath()))) {
        problem.text = QStringLiteral("No web browser could be started to show the page.");
        m_platform.message(m_window, problem);
    }
}
