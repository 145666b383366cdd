// The open document's name in the window caption, and the file commands: New, Open,
// Save As (toolbar and menu variants), Close, Exit and Print.
#pragma once

#include <QObject>
#include <QString>

class CommonDialog;
class DocumentBuffer;
class Platform;
class QWidget;

class DocumentFiles : public QObject {
    Q_OBJECT
public:
    DocumentFiles(QWidget *window, DocumentBuffer *buffer, Platform &platform);

    static QString captionPrefix() { return QStringLiteral("HTML Tapestrel 2.0 - "); }
    static QString untitled() { return QStringLiteral("Untitled"); }

    // Sets the caption to the prefix followed by the name.
    void showName(const QString &name);
    // The name after the prefix: "Untitled" or the full path of the opened file.
    QString currentFileName() const;

    CommonDialog *fileDialog() const { return m_dialog; }

    void newDocument();
    void open();
    void saveAsToolbar();
    void saveAsMenu();
    void close();
    void print();
    // Asks "Are you sure you want to exit?"; true when the answer is not No.
    bool confirmExit();

private:
    QWidget *m_window;
    DocumentBuffer *m_buffer;
    Platform &m_platform;
    CommonDialog *m_dialog;
};
