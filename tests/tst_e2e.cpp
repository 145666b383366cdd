// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: the real program on a real X display with a window manager, found by its
// caption and driven by keyboard with xdotool, as a user would.
#include "buffer/documentbuffer.h"
#include "fixtures.h"
#include "platform/qtplatform.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray display()
{
    return qgetenv("TAPESTREL_TEST_DISPLAY");
}

// The state and cache folders of the program started last: each start gets its own, so a
// journal that a killed run left behind is never offered to the next.
QString &programHome()
{
    static QString home;
    return home;
}

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!programHome().isEmpty()) {
        env.insert(QStringLiteral("XDG_STATE_HOME"), programHome() + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), programHome() + QStringLiteral("/cache"));
    }
    env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

// Runs xdotool with the arguments; its standard output, trimmed.
QString xdotool(const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(programEnvironment());
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The visible windows of the process whose title matches the pattern.
QStringList windows(qint64 pid, const QString &titlePattern)
{
    const QString out = xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(pid), QStringLiteral("--name"), titlePattern});
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

// Waits (generously: the machine may be busy) until such a window shows.
QString waitForWindow(qint64 pid, const QString &titlePattern)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const QStringList found = windows(pid, titlePattern);
        if (!found.isEmpty())
            return found.first();
        QTest::qWait(100);
    }
    return QString();
}

int visibleWindowCount(qint64 pid)
{
    const QString out =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(pid), QStringLiteral("--class"), QStringLiteral("tapestrel")});
    return out.isEmpty() ? 0 : int(out.count(QLatin1Char('\n')) + 1);
}

// Waits until the number of the program's visible windows (main window, open menus,
// message boxes) reaches the count.
bool waitForWindowCount(qint64 pid, int count)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (visibleWindowCount(pid) == count)
            return true;
        QTest::qWait(100);
    }
    return false;
}

void key(const QString &keys)
{
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}
void type(const QString &text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

const QString untitledPattern = QStringLiteral("^HTML Tapestrel 2\\.0 - Untitled$");

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsWithTheUntitledCaption();
    void keyboardTypesAndRunsMenuCommands();
    void middleClickPastesInTheBufferEncoding();

private:
    QString startProgram();
    QProcess m_program;
    std::unique_ptr<QTemporaryDir> m_home;
};

void EndToEndTest::init()
{
    if (display().isEmpty())
        QSKIP("needs an X display with a window manager: run the suite through scripts/test.sh");
}

void EndToEndTest::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
}

// Starts the program; the id of its main window, found by its caption.
QString EndToEndTest::startProgram()
{
    m_home = std::make_unique<QTemporaryDir>();
    programHome() = m_home->path();
    m_program.setProcessEnvironment(programEnvironment());
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(QStringLiteral(TAPESTREL_BINARY), QStringList());
    if (!m_program.waitForStarted(60000))
        return QString();
    return waitForWindow(m_program.processId(), untitledPattern);
}

void EndToEndTest::startsWithTheUntitledCaption()
{
    const QString window = startProgram();
    QVERIFY2(!window.isEmpty(), "no window with the caption \"HTML Tapestrel 2.0 - Untitled\"");
    QCOMPARE(xdotool({QStringLiteral("getwindowname"), window}),
             QStringLiteral("HTML Tapestrel 2.0 - Untitled"));
    QCOMPARE(windows(m_program.processId(), untitledPattern).size(), 1);
}

void EndToEndTest::keyboardTypesAndRunsMenuCommands()
{
    const QString window = startProgram();
    QVERIFY(!window.isEmpty());
    const qint64 pid = m_program.processId();
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QVERIFY(waitForWindowCount(pid, 1));

    // Typing goes into Text1, which has the focus from the start.
    type(QStringLiteral("abc"));
    key(QStringLiteral("Return"));
    // Insert > Title by its access keys.
    key(QStringLiteral("alt+i"));
    QVERIFY2(waitForWindowCount(pid, 2), "the Insert menu did not open");
    key(QStringLiteral("t"));
    QVERIFY2(waitForWindowCount(pid, 1), "the Insert menu did not close");
    type(QStringLiteral("Home"));

    // Select all and copy with Ctrl+C: the menu's Copy puts the text on the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    key(QStringLiteral("ctrl+a"));
    key(QStringLiteral("ctrl+c"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text().remove(QLatin1Char('\r')),
                              QStringLiteral("abc\n<TITLE>Home</TITLE>"), 60000);
    QCOMPARE(m_program.state(), QProcess::Running);
    QCOMPARE(windows(pid, untitledPattern), QStringList{window});

    // File > Exit asks, and Enter takes the default answer Yes: the program ends.
    key(QStringLiteral("alt+f"));
    QVERIFY2(waitForWindowCount(pid, 2), "the File menu did not open");
    key(QStringLiteral("x"));
    const QString question = waitForWindow(pid, QStringLiteral("^Tapestrel$"));
    QVERIFY2(!question.isEmpty(), "no question before exit");
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), question});
    key(QStringLiteral("Return"));
    QVERIFY(m_program.waitForFinished(60000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

void EndToEndTest::middleClickPastesInTheBufferEncoding()
{
    // The X11 primary selection, pasted with the middle button into a single-byte document.
    QClipboard *clipboard = QApplication::clipboard();
    QVERIFY(clipboard->supportsSelection());
    QtPlatform platform;
    DocumentBuffer buffer(nullptr);
    buffer.setPlatform(&platform);
    buffer.resize(300, 200);
    buffer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&buffer));
    QVERIFY(fixtures::setBytes(buffer, "\xe9t\xe9"));
    const QString pasted = QStringLiteral("\u00fc \u20ac\nx");
    clipboard->setText(pasted, QClipboard::Selection);
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), pasted);

    QTest::mouseClick(buffer.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(200, 150));
    QCOMPARE(buffer.wholeText(), QByteArray("\xe9t\xe9\xfc &#8364;\r\nx"));
    QCOMPARE(buffer.selectionStart(), buffer.length());
}

// The test itself runs on the same display, to read the clipboard the program fills.
int main(int argc, char *argv[])
{
    if (display().isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("DISPLAY", display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    EndToEndTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e.moc"
