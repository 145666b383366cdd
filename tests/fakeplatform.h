// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted Platform for tests: records every message box and file dialog, answers them
// from queues, and keeps its own clipboard and printer output.
#pragma once

#include "platform/platform.h"

#include <QList>
#include <QQueue>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include <optional>

class FakePlatform : public Platform {
public:
    MessageAnswer message(QWidget *parent, const MessageRequest &request) override;
    std::optional<QString> fileDialog(QWidget *parent, const FileDialogRequest &request) override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    std::optional<QString> selectionText() override { return selection; }
    bool printText(const QString &text) override;
    QSize screenSizeTwips() override { return screen; }
    bool openInBrowser(const QUrl &file) override;

    // Answers for Yes/No boxes, in order; an OK box needs none. An empty queue answers Yes.
    QQueue<MessageAnswer> answers;
    QList<MessageRequest> messages;
    // What the file dialog returns, in order; nullopt cancels. An empty queue cancels.
    QQueue<std::optional<QString>> fileChoices;
    QList<FileDialogRequest> fileDialogs;

    QString clipboard;
    // The primary selection a middle click pastes; nothing for a system without one.
    std::optional<QString> selection;
    bool printerAvailable = true;
    QStringList printed;
    QSize screen{9600, 7200};
    // Whether a browser starts; every file it was asked to show, with what the file held.
    bool browserAvailable = true;
    QList<QUrl> browsed;
    QList<QByteArray> browsedContent;

    // The widget that had the keyboard focus while each message box was up.
    QList<QWidget *> focusDuringMessage;
};
