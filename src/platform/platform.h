// SPDX-License-Identifier: GPL-3.0-or-later
// Everything that blocks on the user or touches the outside world: message boxes, the file
// dialog, the clipboard, the printer, the screen size and the desktop's web browser. Tests
// replace it with a fake.
#pragma once

#include <QSize>
#include <QString>

#include <optional>

class QUrl;
class QWidget;

namespace tapestrel {
// The title of every message box that is given none of its own.
inline const QString appTitle = QStringLiteral("Tapestrel");
} // namespace tapestrel

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Exclamation };
enum class MessageAnswer { Ok, Yes, No };

struct MessageRequest {
    QString text;
    QString title = tapestrel::appTitle;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

enum class FileDialogKind { Open, SaveAs };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    // Pairs of description and pattern, all separated by "|".
    QString filter;
    // Counted from 1.
    int initialType = 1;
    // Offered as the initial file name; empty at first use.
    QString fileName;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Shows a modal message box; Yes is the default button of a Yes/No box.
    virtual MessageAnswer message(QWidget *parent, const MessageRequest &request) = 0;
    // The chosen full path, or nothing when the user cancelled. A Save As dialog asks
    // nothing about existing files.
    virtual std::optional<QString> fileDialog(QWidget *parent,
                                              const FileDialogRequest &request) = 0;

    virtual void setClipboardText(const QString &text) = 0;
    // Empty when the clipboard holds no text.
    virtual QString clipboardText() = 0;
    // The text of the primary selection, which a middle click pastes (empty when it holds
    // none); nothing where the window system has no such selection.
    virtual std::optional<QString> selectionText() = 0;

    // Prints the text on the default printer as one job; false when that failed.
    virtual bool printText(const QString &text) = 0;

    // The size of the whole screen in twips.
    virtual QSize screenSizeTwips() = 0;

    // Opens the local file in the desktop's default web browser (the handler of https
    // links), or where there is none with the handler of the file's type; false when
    // nothing could be started to show it.
    virtual bool openInBrowser(const QUrl &file) = 0;
};
