// SPDX-License-Identifier: GPL-3.0-or-later
// Preview in Browser: the copy the browser reads (its base, its place outside the user's
// folders), what is said when no browser starts or the copy cannot be written, and the
// real desktop mechanism opening a stand-in browser registered for the test.
#include "buffer/documentbuffer.h"
#include "commands/preview.h"
#include "fakeplatform.h"
#include "platform/qtplatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

QByteArray raw(const char *data, qsizetype size)
{
    return QByteArray(data, size);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copyNamesTheDocumentsFolderAsItsBase_data();
    void copyNamesTheDocumentsFolderAsItsBase();
    void previewShowsTheTextAsItStandsAndWritesNothingBesideIt();
    void neverSavedDocumentPreviewsWithoutABase();
    void noBrowserIsSaid();
    void aCopyThatCannotBeWrittenIsSaid();
    void realDesktopWithoutAnyBrowserSaysSo();
    void realDesktopOpensTheDefaultBrowser();

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<QWidget> m_host;
    DocumentBuffer *m_text = nullptr;
    QByteArray m_path;
};

void PreviewTest::initTestCase()
{
    // A runtime folder of the test's own, as the desktop gives each user one.
    QVERIFY(m_runtime.isValid());
    QFile::setPermissions(m_runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    m_path = qgetenv("PATH");
}

void PreviewTest::init()
{
    m_host = std::make_unique<QWidget>();
    m_text = new DocumentBuffer(m_host.get());
}

void PreviewTest::cleanup()
{
    m_host.reset();
    qputenv("PATH", m_path);
}

void PreviewTest::copyNamesTheDocumentsFolderAsItsBase_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("expected");

    const QString site = QStringLiteral("/home/ann/site");
    const QByteArray base("<base href=\"file:///home/ann/site/\">");
    QTest::newRow("start of the head") << QByteArray("<html><head><title>t</title>") << site
                                       << "<html><head>" + base + "<title>t</title>";
    QTest::newRow("capitals and attributes")
        << QByteArray("<HTML>\r\n<HEAD PROFILE=\"x\">\r\n<TITLE>") << site
        << "<HTML>\r\n<HEAD PROFILE=\"x\">" + base + "\r\n<TITLE>";
    QTest::newRow("a header is no head")
        << QByteArray("<html><header>x") << site << "<html>" + base + "<header>x";
    QTest::newRow("after the doctype")
        << QByteArray("<!DOCTYPE html>\n<p>x") << site << "<!DOCTYPE html>" + base + "\n<p>x";
    QTest::newRow("a fragment") << QByteArray("<p>x") << site << base + "<p>x";
    QTest::newRow("after a byte-order mark")
        << QByteArray("\xEF\xBB\xBF<p>x") << site << "\xEF\xBB\xBF" + base + "<p>x";
    QTest::newRow("a base of its own") << QByteArray("<head><BASE href=\"http://x/\">") << site
                                       << QByteArray("<head><BASE href=\"http://x/\">");
    QTest::newRow("odd characters in the folder")
        << QByteArray("<head>") << QStringLiteral("/tmp/my site & co#1")
        << QByteArray("<head><base href=\"file:///tmp/my%20site%20&amp;%20co%231/\">");
    QTest::newRow("no folder") << QByteArray("<head>") << QString() << QByteArray("<head>");
    QTest::newRow("other bytes untouched") << raw("\0\r<head>\xff\r\0", 11) << site
                                           << raw("\0\r<head>", 8) + base + raw("\xff\r\0", 3);
}

void PreviewTest::copyNamesTheDocumentsFolderAsItsBase()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, folder);
    QFETCH(QByteArray, expected);
    QCOMPARE(Preview::withBase(text, folder), expected);
}

void PreviewTest::previewShowsTheTextAsItStandsAndWritesNothingBesideIt()
{
    QTemporaryDir site;
    const QString saved = site.filePath(QStringLiteral("page.htm"));
    QVERIFY(writeAll(saved, "<html><head></head><body>old</body></html>"));
    QVERIFY(writeAll(site.filePath(QStringLiteral("style.css")), "p{}"));
    const QStringList before = listing(site.path());

    // Changed since it was saved: the preview shows the text as it stands.
    const QByteArray text("<html><head></head><body>new \xff</body></html>");
    QVERIFY(m_text->setWholeText(text));
    FakePlatform platform;
    {
        Preview preview(m_host.get(), m_text, platform);
        preview.show(saved);
        QCOMPARE(platform.messages.size(), 0);
        QCOMPARE(platform.browsed, QList<QUrl>{QUrl::fromLocalFile(preview.copyPath())});
        QVERIFY(preview.copyPath().startsWith(m_runtime.path() + QLatin1Char('/')));
        QCOMPARE(platform.browsedContent.first(), Preview::withBase(text, site.path()));
        QVERIFY(platform.browsedContent.first().contains(
            "<base href=\"" + QUrl::fromLocalFile(site.path() + "/").toEncoded() + "\">"));
        // Nobody else reads the page on its way to the browser.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(preview.copyPath()) & others, QFileDevice::Permissions());

        QCOMPARE(listing(site.path()), before);
        QCOMPARE(readAll(saved), QByteArray("<html><head></head><body>old</body></html>"));
        QCOMPARE(m_text->wholeText(), text);
        QVERIFY(!m_text->isUndoAvailable());
    }
    // The copy goes with the window.
    QCOMPARE(listing(Preview::folder()), QStringList());
}

void PreviewTest::neverSavedDocumentPreviewsWithoutABase()
{
    const QByteArray text = raw("<p>draft\0\r</p>", 14);
    QVERIFY(m_text->setWholeText(text));
    FakePlatform platform;
    Preview preview(m_host.get(), m_text, platform);
    preview.show(QString());
    QCOMPARE(platform.messages.size(), 0);
    QCOMPARE(platform.browsedContent, QList<QByteArray>{text});
}

void PreviewTest::noBrowserIsSaid()
{
    QVERIFY(m_text->setWholeText("<p>x</p>"));
    FakePlatform platform;
    platform.browserAvailable = false;
    Preview preview(m_host.get(), m_text, platform);
    preview.show(QString());
    QCOMPARE(platform.messages.size(), 1);
    QCOMPARE(platform.messages[0].text,
             QStringLiteral("No web browser could be started to show the page."));
    QCOMPARE(platform.messages[0].title, QStringLiteral("Tapestrel"));
    QCOMPARE(platform.messages[0].icon, MessageIcon::Exclamation);
    QCOMPARE(platform.messages[0].buttons, MessageButtons::Ok);
    QCOMPARE(m_text->wholeText(), QByteArray("<p>x</p>"));
}

void PreviewTest::aCopyThatCannotBeWrittenIsSaid()
{
    // Something that is not a folder stands where the copies go.
    QDir(Preview::folder()).removeRecursively();
    QVERIFY(writeAll(Preview::folder(), "in the way"));
    QVERIFY(m_text->setWholeText("<p>x</p>"));
    FakePlatform platform;
    {
        Preview preview(m_host.get(), m_text, platform);
        preview.show(QString());
    }
    QFile::remove(Preview::folder());
    QCOMPARE(platform.browsed.size(), 0);
    QCOMPARE(platform.messages.size(), 1);
    QCOMPARE(platform.messages[0].text,
             QStringLiteral("The page could not be written for the browser in %1.")
                 .arg(Preview::folder()));
    QCOMPARE(platform.messages[0].icon, MessageIcon::Exclamation);
}

void PreviewTest::realDesktopWithoutAnyBrowserSaysSo()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("the desktop's way of opening files needs an X display (TAPESTREL_TEST_DISPLAY)");
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    QtPlatform platform;
    QVERIFY(!platform.openInBrowser(QUrl::fromLocalFile(empty.filePath("page.html"))));
}

void PreviewTest::realDesktopOpensTheDefaultBrowser()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("the desktop's way of opening files needs an X display (TAPESTREL_TEST_DISPLAY)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        QSKIP("xdg-open (xdg-utils) is not installed");

    // A stand-in browser, the user's default for HTML in a desktop of the test's own.
    QTemporaryDir desktop;
    const QString record = desktop.filePath(QStringLiteral("opened"));
    const QString browser = desktop.filePath(QStringLiteral("browser.sh"));
    QVERIFY(writeAll(browser, "#!/bin/sh\ncp \"$1\" \"" + QFile::encodeName(record) +
                                  ".page\"\necho \"$1\" > \"" + QFile::encodeName(record) +
                                  ".tmp\"\nmv \"" + QFile::encodeName(record) + ".tmp\" \"" +
                                  QFile::encodeName(record) + "\"\n"));
    QFile::setPermissions(browser, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QVERIFY(QDir().mkpath(desktop.filePath(QStringLiteral("data/applications"))));
    QVERIFY(QDir().mkpath(desktop.filePath(QStringLiteral("config"))));
    QVERIFY(writeAll(desktop.filePath(QStringLiteral("data/applications/standin-browser.desktop")),
                     "[Desktop Entry]\nType=Application\nName=Stand-in Browser\nExec=" +
                         QFile::encodeName(browser) + " %u\nMimeType=text/html;\n"));
    QVERIFY(writeAll(desktop.filePath(QStringLiteral("config/mimeapps.list")),
                     "[Default Applications]\ntext/html=standin-browser.desktop\n"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktop.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(desktop.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(desktop.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(desktop.filePath(QStringLiteral("data"))));
    for (const char *name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);

    QTemporaryDir site;
    const QString saved = site.filePath(QStringLiteral("index.htm"));
    QVERIFY(writeAll(saved, "<html><head></head></html>"));
    const QByteArray text("<html><head></head><body><img src=\"a.png\"></body></html>");
    QVERIFY(m_text->setWholeText(text));
    QtPlatform platform;
    Preview preview(m_host.get(), m_text, platform);
    preview.show(saved);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(readAll(record).trimmed())).canonicalFilePath(),
             QFileInfo(preview.copyPath()).canonicalFilePath());
    QCOMPARE(readAll(record + QStringLiteral(".page")), Preview::withBase(text, site.path()));
    QCOMPARE(listing(site.path()), QStringList{QStringLiteral("index.htm")});
}

int main(int argc, char **argv)
{
    // The desktop's own way of opening a file needs a real display; without one the
    // tests that use it are skipped.
    const QByteArray display = qgetenv("TAPESTREL_TEST_DISPLAY");
    if (!display.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display);
    }
    QApplication app(argc, argv);
    PreviewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview.moc"
