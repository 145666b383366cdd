// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "buffer/documentbuffer.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace fixtures {

// Gives tests whole-file reading and writing, a program runner and handles on the main window. The
// file helpers report failure by their result, false or the "<unreadable>" marker, while run and
// load fail the test through QVERIFY. The Editor lookups find widgets and actions by object name;
// run is built on them, and ScriptedEditor::open on run.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFileNamed(const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // A short write counts as a failure too.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close comes first in the condition so that the descriptor is released even when the write
    // failed.
    return ::close(fd) == 0 && written;
}

QByteArray readFileNamed(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    QByteArray bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    // n still holds the last result of read: 0 at the end of the file, negative on an error, in
    // which case the bytes read so far are dropped.
    return n < 0 ? QByteArray("<unreadable>") : bytes;
}

QList<QByteArray> folderEntries(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names.append(QByteArray(entry->d_name));
        ::closedir(dir);
    }
    // readdir promises no order, so sorting lets a test compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

QString runProgram(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Waits without a time limit.
    p.waitForFinished(-1);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

bool Editor::showActive()
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool Editor::showExposed()
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

QWidget *Editor::focus()
{
    return QApplication::focusWidget();
}

QWidget *Editor::control(const QString &name) const
{
    return window.findChild<QWidget *>(name);
}

PictureButton *Editor::button(const QString &name) const
{
    return window.findChild<PictureButton *>(name);
}

QAction *Editor::action(const QString &name) const
{
    return window.findChild<QAction *>(name);
}

void Editor::run(const QString &command)
{
    // A picture button wins over a menu action of the same name.
    if (PictureButton *b = button(command)) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
    }
    QAction *a = action(command);
    // An action that only opens a submenu is refused. On failure QVERIFY2 returns from run alone,
    // and the calling test goes on.
    QVERIFY2(a && !a->menu(), qPrintable(command));
    a->trigger();
}

void Editor::load(const QByteArray &bytes, qint64 start, qint64 length)
{
    QVERIFY(fixtures::setBytes(text(), bytes));
    text().selectRange(start, length);
}

void Editor::edit(const QByteArray &bytes)
{
    // Moves to the end first, so that the bytes are added there and do not replace a range the
    // test had selected.
    text().setSelectionStart(text().length());
    text().replaceSelectionBytes(bytes);
}

QWidget *Editor::focusOn(const QString &name, Qt::FocusReason reason)
{
    // Finds picture buttons only; for any other name the focus stays where it is and the result is
    // null.
    QWidget *b = button(name);
    if (b)
        b->setFocus(reason);
    return b;
}

void ScriptedEditor::open(const QString &path)
{
    // Queued before the command runs, because the dialog is answered during it and an empty queue
    // would cancel. If no dialog comes up, the path stays queued for the next one.
    platform.fileChoices.enqueue(path);
    run(QStringLiteral("Open"));
}

} // namespace fixtures
