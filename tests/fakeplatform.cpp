// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeplatform.h"

#include <QApplication>
#include <QFile>

// Answers the program's platform calls from queues and flags a test sets beforehand, and records
// what was asked. Requests are logged before an answer is chosen, whereas a printer or browser
// switched off returns false and records nothing.
MessageAnswer FakePlatform::message(QWidget *, const MessageRequest &request)
{
    messages.append(request);
    focusDuringMessage.append(QApplication::focusWidget());
    if (request.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    // An Ok box has returned already, so it uses up no queued answer.
    return answers.isEmpty() ? MessageAnswer::Yes : answers.dequeue();
}

std::optional<QString> FakePlatform::fileDialog(QWidget *, const FileDialogRequest &request)
{
    fileDialogs.append(request);
    return fileChoices.isEmpty() ? std::nullopt : fileChoices.dequeue();
}

void FakePlatform::setClipboardText(const QString &text)
{
    clipboard = text;
}

QString FakePlatform::clipboardText()
{
    return clipboard;
}

bool FakePlatform::printText(const QString &text)
{
    if (!printerAvailable)
        return false;
    printed.append(text);
    return true;
}

bool FakePlatform::openInBrowser(const QUrl &file)
{
    if (!browserAvailable)
        return false;
    browsed.append(file);
    QFile page(file.toLocalFile());
    // Read at once, as the file may change or go later; an unreadable one adds an empty entry,
    // keeping both lists in step.
    browsedContent.append(page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray());
    return true;
}
