#include "documentfiles.h"

#include "commondialog.h"
#include "ui/documentbuffer.h"
#include "ui/platform.h"

#include <QWidget>

DocumentFiles::DocumentFiles(QWidget *window, DocumentBuffer *buffer, Platform &platform)
    : QObject(window), m_window(window), m_buffer(buffer), m_platform(platform),
      m_dialog(new CommonDialog(window))
{
    setObjectName(QStringLiteral("DocumentFiles"));
}

void DocumentFiles::showName(const QString &name) { m_window->setWindowTitle(captionPrefix() + name); }

QString DocumentFiles::currentFileName() const
{
    return m_window->windowTitle().mid(captionPrefix().size());
}

void DocumentFiles::newDocument()
{
    m_buffer->setWholeText(QByteArray());
    showName(untitled());
    m_buffer->setFocus(Qt::OtherFocusReason);
}

void DocumentFiles::open() {}

void DocumentFiles::saveAsToolbar() {}

void DocumentFiles::saveAsMenu() {}

void DocumentFiles::close() {}

void DocumentFiles::print() {}

bool DocumentFiles::confirmExit()
{
    MessageRequest request;
    request.text = QStringLiteral("Are you sure you want to exit?");
    request.buttons = MessageButtons::YesNo;
    return m_platform.message(m_window, request) != MessageAnswer::No;
}
