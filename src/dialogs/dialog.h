// What every secondary window shares: fixed size from twips, grey background, no minimise
// or maximise button, centring on the screen, modal showing, no dialog-wide meaning for
// Enter and Esc, the missing-input message, and writing into the document buffer.
#pragma once

#include <QDialog>

class DocumentBuffer;
class Platform;
class QLineEdit;
class QPushButton;

class Dialog : public QDialog {
    Q_OBJECT
public:
    // clientWidth and clientHeight are the client area in twips.
    Dialog(const QString &name, const QString &caption, double clientWidth, double clientHeight,
           DocumentBuffer *document, Platform &platform, QWidget *parent);

    DocumentBuffer *document() const { return m_document; }
    Platform &platform() const { return m_platform; }

    // Where the window's outer frame goes: centred on the whole screen, in twips.
    QPoint centredPosition() const;

protected:
    // A push button at its twips place that never acts as the default button.
    QPushButton *addButton(const QString &name, const QString &caption, double left, double top,
                           double width, double height, QWidget *container = nullptr);
    // A single-line text box at its twips place.
    QLineEdit *addLineEdit(const QString &name, double left, double top, double width,
                           double height, QWidget *container = nullptr);

    // The selected text of the document buffer, empty when nothing is selected.
    QString selectedText() const;
    // Replaces the document buffer's selection with the fragment.
    void writeFragment(const QString &fragment);
    // The missing-input message: text alone, OK, no icon, the application title.
    void missingInput(const QString &text);

    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    DocumentBuffer *m_document;
    Platform &m_platform;
    bool m_centred = false;
};
