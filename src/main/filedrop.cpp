// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/filedrop.h"

#include "fileio/filenames.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDrop::FileDrop(QWidget *window, QWidget *textViewport,
                   std::function<void(const QString &)> open)
    : QObject(window), m_open(std::move(open))
{
    setObjectName(QStringLiteral("FileDrop"));
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    textViewport->installEventFilter(this);
}

QString FileDrop::singleLocalFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QUrl &url = urls.first();
    // The address carries the name's bytes percent-encoded; toLocalFile() would decode a
    // byte that is no UTF-8 to U+FFFD and name another file.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    return fileio::decodeName(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

bool FileDrop::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(e);
        if (singleLocalFile(drag->mimeData()).isEmpty())
            return false;
        // The file is read, never moved or linked.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(e);
        const QString path = singleLocalFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Opened once the drop is over, so that the file manager is not kept waiting
        // while a message box is up.
        QMetaObject::invokeMethod(
            this, [this, path] { m_open(path); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, e);
    }
}
