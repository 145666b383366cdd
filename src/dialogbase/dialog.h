// SPDX-License-Identifier: GPL-3.0-or-later
// What every secondary window shares: fixed size from twips, grey background, no minimise
// or maximise button, centring on the screen, modal showing, no dialog-wide meaning for
// Enter and Esc (Enter presses only the focused push button), and writing fragments into the
// document buffer, or the missing-input message.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QList>

class Check3D;
class DocumentBuffer;
class DrawnLine;
class Frame3D;
class Option3D;
class Panel3D;
class Platform;
class QColor;
class QLineEdit;
class QPushButton;

namespace html {
struct Fragment;
}

// A word-wrapped help label whose text lays out its lines with runs of spaces: a run of
// three or more spaces ends the line it stands on. text() is the text exactly as given.
class SpacedLabel : public QLabel {
    Q_OBJECT
public:
    SpacedLabel(const QString &name, QWidget *parent);
    // The text as it is laid out: each run of three or more spaces becomes a line end.
    static QString laidOut(const QString &text);

protected:
    void paintEvent(QPaintEvent *e) override;
};

class Dialog : public QDialog {
    Q_OBJECT
public:
    // clientWidth and clientHeight are the client area in twips.
    Dialog(const QString &name, const QString &caption, double clientWidth, double clientHeight,
           DocumentBuffer *document, Platform &platform, QWidget *parent);

    // Where the window's outer frame goes: centred on the whole screen, in twips.
    QPoint centredPosition() const;
    // Moves the window's outer frame to centredPosition().
    void centre();

protected:
    // A push button at its twips place that never acts as the default button; Enter
    // presses it while it has the focus, as Space does.
    QPushButton *addButton(const QString &name, const QString &caption, double left, double top,
                           double width, double height, QWidget *container = nullptr);
    // A single-line text box at its twips place. It holds text of any length, line ends
    // included, exactly as given.
    QLineEdit *addLineEdit(const QString &name, double left, double top, double width,
                           double height, QWidget *container = nullptr);
    // A 3D heading: a caption only; it takes no input and no focus.
    Panel3D *addHeading(const QString &name, const QString &caption, double left, double top,
                        double width, double height, QWidget *container = nullptr);
    Frame3D *addFrame3D(const QString &name, const QString &caption, double left, double top,
                        double width, double height, QWidget *container = nullptr);
    Check3D *addCheck(const QString &name, const QString &caption, double left, double top,
                      double width, double height, QWidget *container = nullptr);
    // Option buttons with the same container form one group.
    Option3D *addOption(const QString &name, const QString &caption, double left, double top,
                        double width, double height, QWidget *container = nullptr);
    // A plain label; its text is shown as it stands, runs of spaces included.
    QLabel *addPlainLabel(const QString &name, const QString &text, double left, double top,
                          double width, double height, bool wordWrap, QWidget *container = nullptr);
    // A word-wrapped help label; see SpacedLabel.
    SpacedLabel *addHelpLabel(const QString &name, const QString &text, double left, double top,
                              double width, double height, QWidget *container = nullptr);
    // A line drawn on the container's surface, below every control; ends in twips.
    DrawnLine *addLine(const QString &name, const QColor &colour, double x1, double y1, double x2,
                       double y2, QWidget *container = nullptr);

    // The tab order, first to last. When the window opens the focus goes to the first
    // enabled control of it; Tab skips the disabled ones.
    void setTabIndexOrder(const QList<QWidget *> &order);

    // Called once when the window loads, after it has been centred: the place for the
    // pre-fill from the document buffer.
    virtual void load() {}

    // The selected text of the document buffer, empty when nothing is selected.
    QString selectedText() const;
    // Replaces the document buffer's selection with a complete fragment. For a fragment with
    // a missing input it shows that input's message instead and writes nothing. True when
    // the fragment was written.
    bool writeFragment(const html::Fragment &fragment);
    // Writes the fragment as writeFragment() does and, once written, closes the window.
    bool writeFragmentAndClose(const html::Fragment &fragment);

    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void setVisible(bool visible) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QMargins expectedFrameMargins() const;

    DocumentBuffer *m_document;
    Platform &m_platform;
    QList<QWidget *> m_tabOrder;
    bool m_loaded = false;
    bool m_framed = false;
};
