// SPDX-License-Identifier: GPL-3.0-or-later
// An X display of a test's own (Xvfb, no window manager), for cases that need the real X
// clipboard or a display that can be taken away, and the child process of the current
// test case run on it.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class PrivateDisplay {
public:
    ~PrivateDisplay() { stop(); }

    // Empty when the display runs; otherwise why it does not.
    QString start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QStringLiteral("Xvfb is not installed");
        // The display takes only clients that show its cookie: the children of this test.
        const QString xauth = QStandardPaths::findExecutable(QStringLiteral("xauth"));
        if (xauth.isEmpty())
            return QStringLiteral("xauth is not installed");
        if (!m_authDir.isValid())
            return QStringLiteral("no folder for the display's cookie");
        QByteArray cookie(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(cookie.data()), 4);
        const QString hex = QString::fromLatin1(cookie.toHex());
        QFile(authority()).open(QIODevice::WriteOnly); // xauth warns of a file it makes
        // The server takes every entry of its authority file, whatever display it names; a
        // client takes the one of its display, added once the server has said its number.
        const auto addCookie = [&](const QString &display) {
            return QProcess::execute(xauth, {QStringLiteral("-q"), QStringLiteral("-f"),
                                             authority(), QStringLiteral("add"), display,
                                             QStringLiteral("."), hex}) == 0;
        };
        if (!addCookie(QStringLiteral(":0")))
            return QStringLiteral("xauth could not write the display's cookie");
        // Xvfb picks a display number nobody uses and writes it out: a number of our own
        // making could be one a server of an earlier case still holds.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-auth"), authority(), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("800x600x24")});
        if (!m_server.waitForStarted())
            return QStringLiteral("Xvfb did not start");
        QDeadlineTimer deadline(60000);
        while (!m_server.canReadLine() && !deadline.hasExpired() &&
               m_server.state() == QProcess::Running)
            m_server.waitForReadyRead(100);
        bool ok = false;
        const int number = m_server.readLine().trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb did not come up");
        m_number = QString::number(number);
        if (!addCookie(QLatin1Char(':') + m_number))
            return QStringLiteral("xauth could not write the display's cookie");
        return QString();
    }
    // A window manager on the display, for tests that activate windows by it; empty when
    // it runs, otherwise why it does not.
    QString startWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return QStringLiteral("openbox is not installed");
        m_windowManager.setProcessEnvironment(environment());
        m_windowManager.start(openbox, {});
        if (!m_windowManager.waitForStarted())
            return QStringLiteral("openbox did not start");
        // Up once it names its check window on the root window.
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QProcess probe;
            probe.setProcessEnvironment(environment());
            probe.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            probe.waitForFinished(10000);
            if (probe.readAllStandardOutput().contains("window id"))
                return QString();
            QTest::qWait(50);
        }
        return QStringLiteral("openbox did not come up");
    }
    // The environment of a client of this display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + m_number);
        env.insert(QStringLiteral("XAUTHORITY"), authority());
        return env;
    }
    void stop()
    {
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.kill();
            m_windowManager.waitForFinished();
        }
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

    // Starts this test program again for the current test case, on this display, with
    // TAPESTREL_TEST_CHILD set.
    void startChild(QProcess &child, const QProcessEnvironment &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAPESTREL_TEST_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + m_number);
        env.insert(QStringLiteral("XAUTHORITY"), authority());
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        child.setProcessEnvironment(env);
        QString function = QString::fromLatin1(QTest::currentTestFunction());
        if (const char *tag = QTest::currentDataTag(); tag && *tag)
            function += QLatin1Char(':') + QString::fromLatin1(tag);
        child.start(QCoreApplication::applicationFilePath(), {function});
    }

private:
    QString authority() const { return m_authDir.filePath(QStringLiteral("xauthority")); }
    QTemporaryDir m_authDir;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_number;
};
