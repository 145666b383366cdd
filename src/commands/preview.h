// SPDX-License-Identifier: GPL-3.0-or-later
// Preview in Browser: what the text box holds now, saved or not, shown in the desktop's
// default browser. The browser reads a copy in the user's runtime (or cache) folder, never
// a file beside the user's own; the copy names the document's folder as its base, so
// relative links, pictures and style sheets resolve as they would from the saved file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

class DocumentBuffer;
class Platform;
class QWidget;

class Preview : public QObject {
    Q_OBJECT
public:
    Preview(QWidget *window, DocumentBuffer *buffer, Platform &platform);
    // The copy goes with the window.
    ~Preview() override;

    // The preview of the main window, made on first use, shown for documentPath.
    static void showFor(QWidget *window, DocumentBuffer *buffer, Platform &platform,
                        const QString &documentPath);

    // Shows the text in the browser; documentPath is the file the document came from,
    // empty for a document never saved or opened. Says so when it cannot.
    void show(const QString &documentPath);

    // The page as the browser gets it: the text with <base href> naming folder inserted
    // at the start of its head. A page with a base of its own, or no folder, stays as it is.
    static QByteArray withBase(QByteArrayView text, const QString &folder);
    // Where the copies are written.
    static QString folder();
    // The copy this window writes.
    QString copyPath() const;

private:
    QWidget *m_window;
    DocumentBuffer *m_buffer;
    Platform &m_platform;
    bool m_written = false;
};
