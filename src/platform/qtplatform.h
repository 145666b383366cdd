// SPDX-License-Identifier: GPL-3.0-or-later
// The real Platform: Qt's message boxes, file dialog, clipboard, printer and screen.
#pragma once

#include "platform/platform.h"

class QPrinter;

class QtPlatform : public Platform {
public:
    MessageAnswer message(QWidget *parent, const MessageRequest &request) override;
    std::optional<QString> fileDialog(QWidget *parent, const FileDialogRequest &request) override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    std::optional<QString> selectionText() override;
    bool printText(const QString &text) override;
    QSize screenSizeTwips() override;
    bool openInBrowser(const QUrl &file) override;

    // Lays the text out on the printer's pages in its default font: line ends start new
    // lines, long lines wrap, pages break so nothing is cut off. False when printing failed.
    static bool printOn(QPrinter &printer, const QString &text);
    // "A (*.a)|*.a|B (*.b)|*.b" as the name filters of a QFileDialog.
    static QStringList nameFilters(const QString &filter);
};
