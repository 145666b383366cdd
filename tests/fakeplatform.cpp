// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeplatform.h"

#include <QApplication>

MessageAnswer FakePlatform::message(QWidget *, const MessageRequest &request)
{
    messages.append(request);
    focusDuringMessage.append(QApplication::focusWidget());
    if (request.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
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
