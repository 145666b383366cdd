// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the current test case again in a child process as the unprivileged user nobody,
// for cases that need permission bits to bite: for root they stop nothing.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace asnobody {

struct Run {
    // Empty when the child ran; otherwise why it could not.
    QString notRun;
    bool passed = false;
    QByteArray output;
};

// True when this process is root, so the case has to run in a child as nobody.
inline bool needed()
{
    return ::geteuid() == 0;
}

// A copy of this test program where nobody may run it: the build tree may sit in a folder
// that only root can enter.
inline QString runnableCopy()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QString copy;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        copy = dir->filePath(QStringLiteral("test-as-nobody"));
        if (!QFile::copy(QCoreApplication::applicationFilePath(), copy))
            copy.clear();
        QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                        QFile::ExeOther);
    }
    return copy;
}

// Runs the current test function (with its current data row) in the child.
inline Run runCurrentTest()
{
    Run run;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        run.notRun = QStringLiteral("setpriv (util-linux) is not installed");
        return run;
    }
    const QString program = runnableCopy();
    if (program.isEmpty()) {
        run.notRun = QStringLiteral("could not copy the test program for nobody");
        return run;
    }
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag(); tag && *tag)
        function += QLatin1Char(':') + QString::fromLatin1(tag);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QDir::tempPath());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), program, function});
    if (!child.waitForStarted()) {
        run.notRun = QStringLiteral("setpriv did not start");
        return run;
    }
    // The test's own time limit ends a child that hangs.
    child.waitForFinished(-1);
    run.output = child.readAll();
    // The child must have run the case itself, not skipped it.
    run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.output.contains(" 0 failed, 0 skipped");
    return run;
}

} // namespace asnobody

// As root: runs the current case as nobody, reports its result and returns. Otherwise
// does nothing and the case goes on in this process.
#define RUN_AS_NOBODY_WHEN_ROOT()                                                                  \
    do {                                                                                           \
        if (asnobody::needed()) {                                                                  \
            const asnobody::Run run_ = asnobody::runCurrentTest();                                 \
            if (!run_.notRun.isEmpty())                                                            \
                QSKIP(qPrintable(QStringLiteral("permission bits stop nothing for root, "          \
                                                "and as nobody: ") +                               \
                                 run_.notRun));                                                    \
            QVERIFY2(run_.passed, run_.output.constData());                                        \
            return;                                                                                \
        }                                                                                          \
    } while (false)
