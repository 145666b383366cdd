// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures shared by the test programs and the benchmark: the main window over a platform,
// with the ways a test reaches into it, and whole files written and read back as bytes.
#pragma once

#include "buffer/documentbuffer.h"
#include "fakeplatform.h"
#include "main/mainwindow.h"
#include "widgets/widgets3d.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QAction;
class QWidget;

namespace fixtures {

// Puts bytes into the buffer the way the editor replaces its document, then lets the
// document before them go, so a test starts from them alone: nothing to undo, nothing kept.
// False, with the buffer as it was, when it refuses them.
inline bool setBytes(DocumentBuffer &buffer, QByteArrayView bytes)
{
    if (buffer.setWholeTextKeepingPrevious(bytes, QString(), QString()) != LoadStatus::Loaded)
        return false;
    buffer.forgetKeptDocument();
    return true;
}

// Writes the bytes as the whole file; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);
// The whole file, or "<unreadable>" when it cannot be read, so that a missing file never
// compares equal to the empty file a test may expect.
QByteArray readFile(const QString &path);
// The same for a file named by the system's bytes, which need not be UTF-8.
bool writeFileNamed(const QByteArray &name, const QByteArray &bytes);
QByteArray readFileNamed(const QByteArray &name);
// The names in a folder by their bytes, sorted, without "." and ".."; QDir leaves out the
// names that are no UTF-8.
QList<QByteArray> folderEntries(const QByteArray &folder);
// Runs a program to its end; what it wrote on standard output and error, and its exit
// code (-1 when it crashed) in exitCode if given.
QString runProgram(const QString &program, const QStringList &args, int *exitCode = nullptr);

// The main window over a platform the caller owns (a scripted one, or the real QtPlatform).
class Editor {
public:
    explicit Editor(Platform &platform) : window(platform) {}

    // Shows the window and waits until it is exposed and active, so the focus can be seen.
    bool showActive();
    // Shows the window and waits until it is exposed.
    bool showExposed();

    DocumentBuffer &text() { return *window.buffer(); }
    QString caption() const { return window.windowTitle(); }
    static QWidget *focus();

    QWidget *control(const QString &name) const;
    PictureButton *button(const QString &name) const;
    QAction *action(const QString &name) const;

    // Clicks the picture button of that name with the mouse, which gives it the focus as a
    // real click does, or triggers the menu item of that name.
    void run(const QString &command);
    // The bytes as a freshly opened document, with a range selected.
    void load(const QByteArray &bytes, qint64 start = 0, qint64 length = 0);
    // Types the bytes at the end of the document.
    void edit(const QByteArray &bytes);
    // Puts the keyboard focus on the named button and returns it.
    QWidget *focusOn(const QString &button, Qt::FocusReason reason);

    MainWindow window;
};

namespace detail {
// Built before the window, so the window reads the screen size the caller asked for.
struct OwnFakePlatform {
    explicit OwnFakePlatform(QSize screenTwips) { platform.screen = screenTwips; }
    FakePlatform platform;
};
} // namespace detail

// The main window on a scripted platform of its own, on a screen of the given size.
class ScriptedEditor : public detail::OwnFakePlatform, public Editor {
public:
    explicit ScriptedEditor(QSize screenTwips = FakePlatform().screen)
        : OwnFakePlatform(screenTwips), Editor(platform)
    {}

    // Chooses Open and answers its file dialog with the path.
    void open(const QString &path);
};

} // namespace fixtures
