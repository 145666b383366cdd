// SPDX-License-Identifier: GPL-3.0-or-later
// Preview in Browser: the copy the browser reads (its base, its place outside the user's
// folders), what is said when no browser starts or the copy cannot be written, the desktop
// entry's Exec line made into a command, and the real desktop mechanism opening stand-in
// programs registered for the test: the web browser, or the file type's handler when no
// browser is registered.
#include "buffer/documentbuffer.h"
#include "commands/preview.h"
#include "document/documentfiles.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "platform/qtplatform.h"
#include "platform/webbrowser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// The desktop a test sets up, from the environment: which programs handle what.
enum class Setup {
    // The browser is the default for https links; the text editor for text and HTML files.
    BrowserDefault,
    // No defaults named; the browser is installed for https links (the applications'
    // cache), the editor named the default for text and HTML files.
    BrowserInstalledOnly,
    // The browser is the default for http links only.
    BrowserForHttpOnly,
    // The default for https links names an application that is not installed, and
    // no other is: the file type's handler, the editor, shows it.
    BrowserMissing,
    // No browser at all: the file type's handler.
    NoBrowser,
};
enum class Receiver { Browser, Editor };

// What happened to the text in the main window before the preview.
enum class History {
    Opened,
    SavedAs,
    SavedAsFromTheButton,
    SaveAsFailed,
    SavedAsThenNew,
    Typed, // a new document never read or written
};

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Receiver)
Q_DECLARE_METATYPE(History)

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
    void baseIsTheFolderTheTextWasLastReadFromOrWrittenTo_data();
    void baseIsTheFolderTheTextWasLastReadFromOrWrittenTo();
    void execLineBecomesTheCommand_data();
    void execLineBecomesTheCommand();
    void realDesktopWithoutAnyBrowserSaysSo();
    void realDesktopOpensTheWebBrowser_data();
    void realDesktopOpensTheWebBrowser();

private:
    QTemporaryDir m_runtime;
    std::unique_ptr<QWidget> m_host;
    DocumentBuffer *m_text = nullptr;
    QByteArray m_path;
    QHash<QByteArray, QByteArray> m_environment;
};

namespace {

const char *const desktopVariables[] = {
    "XDG_CONFIG_HOME",  "XDG_CONFIG_DIRS",          "XDG_DATA_HOME",
    "XDG_DATA_DIRS",    "XDG_CURRENT_DESKTOP",      "DESKTOP_SESSION",
    "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "BROWSER"};

// A bare window manager's desktop of the test's own: the XDG folders under root, and no
// desktop environment named.
void useDesktop(const QString &root)
{
    for (const char *name : desktopVariables)
        qunsetenv(name);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/config-dirs")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/data-dirs")));
    for (const char *folder :
         {"config", "config-dirs", "data/applications", "data-dirs/applications"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder));
}

} // namespace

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
    for (const char *name : desktopVariables)
        m_environment.insert(name, qgetenv(name));
    m_host = std::make_unique<QWidget>();
    m_text = new DocumentBuffer(m_host.get());
}

void PreviewTest::cleanup()
{
    m_host.reset();
    qputenv("PATH", m_path);
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it) {
        if (it.value().isNull())
            qunsetenv(it.key().constData());
        else
            qputenv(it.key().constData(), it.value());
    }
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
    QVERIFY(fixtures::setBytes(*m_text, text));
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
    QVERIFY(fixtures::setBytes(*m_text, text));
    FakePlatform platform;
    Preview preview(m_host.get(), m_text, platform);
    preview.show(QString());
    QCOMPARE(platform.messages.size(), 0);
    QCOMPARE(platform.browsedContent, QList<QByteArray>{text});
}

void PreviewTest::noBrowserIsSaid()
{
    QVERIFY(fixtures::setBytes(*m_text, "<p>x</p>"));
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
    QVERIFY(fixtures::setBytes(*m_text, "<p>x</p>"));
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

void PreviewTest::baseIsTheFolderTheTextWasLastReadFromOrWrittenTo_data()
{
    QTest::addColumn<History>("history");
    QTest::addColumn<int>("base");   // 0: none, 1: the folder opened from, 2: the one saved to
    QTest::addColumn<bool>("named"); // the caption names the file opened
    QTest::newRow("opened") << History::Opened << 1 << true;
    QTest::newRow("saved as") << History::SavedAs << 2 << true;
    QTest::newRow("saved as from the button") << History::SavedAsFromTheButton << 2 << true;
    QTest::newRow("save as failed") << History::SaveAsFailed << 1 << true;
    QTest::newRow("saved as, then new") << History::SavedAsThenNew << 0 << false;
    QTest::newRow("never read or written") << History::Typed << 0 << false;
}

// Preview from the main window: the page's relative pictures are found beside the file the
// text was last read from or written to, while the caption keeps the name it has.
void PreviewTest::baseIsTheFolderTheTextWasLastReadFromOrWrittenTo()
{
    QFETCH(History, history);
    QFETCH(int, base);
    QFETCH(bool, named);
    QTemporaryDir opened;
    QTemporaryDir saved;
    const QString page = opened.filePath(QStringLiteral("page.htm"));
    const QByteArray text("<p><img src=\"a.png\">");
    QVERIFY(writeAll(page, text));

    fixtures::ScriptedEditor editor;
    QVERIFY(editor.showExposed());
    if (history != History::Typed)
        editor.open(page);
    switch (history) {
    case History::SavedAs:
    case History::SavedAsThenNew:
        editor.platform.fileChoices.enqueue(saved.filePath(QStringLiteral("copy.htm")));
        editor.run(QStringLiteral("SaveAs"));
        break;
    case History::SavedAsFromTheButton:
        editor.platform.fileChoices.enqueue(saved.filePath(QStringLiteral("copy.htm")));
        editor.run(QStringLiteral("SaveAsReplacing"));
        break;
    case History::SaveAsFailed:
        editor.platform.fileChoices.enqueue(saved.filePath(QStringLiteral("no folder/copy.htm")));
        editor.run(QStringLiteral("SaveAs"));
        QCOMPARE(editor.platform.messages.size(), 1);
        break;
    case History::Opened:
    case History::Typed:
        break;
    }
    if (history == History::SavedAsThenNew)
        editor.run(QStringLiteral("New"));
    if (history == History::Typed || history == History::SavedAsThenNew)
        QVERIFY(fixtures::setBytes(editor.text(), text));
    QCOMPARE(editor.caption(), DocumentFiles::captionFor(named ? page : DocumentFiles::untitled()));

    editor.run(QStringLiteral("Preview"));
    QCOMPARE(editor.platform.browsedContent.size(), 1);
    const QString folder = base == 0 ? QString() : base == 1 ? opened.path() : saved.path();
    QCOMPARE(editor.platform.browsedContent.first(), Preview::withBase(text, folder));
    QCOMPARE(editor.caption(), DocumentFiles::captionFor(named ? page : DocumentFiles::untitled()));
}

void PreviewTest::execLineBecomesTheCommand_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("command"); // empty: the line cannot be used

    const QString path = QStringLiteral("/tmp/my site/it's \"1\".html");
    const QString url = QStringLiteral("file:///tmp/my%20site/it's%20%221%22.html");
    QTest::newRow("a URL") << "browser %u" << QStringList{"browser", url};
    QTest::newRow("a file") << "browser --new %f" << QStringList{"browser", "--new", path};
    QTest::newRow("URLs") << "browser %U" << QStringList{"browser", url};
    QTest::newRow("files") << "browser %F --end" << QStringList{"browser", path, "--end"};
    QTest::newRow("inside an argument")
        << "browser --page=%u" << QStringList{"browser", "--page=" + url};
    QTest::newRow("a quoted program")
        << "\"/opt/my browser/run\" -a %u" << QStringList{"/opt/my browser/run", "-a", url};
    QTest::newRow("escapes in quotes") << R"(browser "a \"b\" \`c\` \$d \\e" %u)"
                                       << QStringList{"browser", R"(a "b" `c` $d \e)", url};
    QTest::newRow("shell words stay words")
        << "browser ; rm $HOME %f" << QStringList{"browser", ";", "rm", "$HOME", path};
    QTest::newRow("no file code: the path last") << "browser" << QStringList{"browser", path};
    QTest::newRow("icon, name, entry, percent")
        << "browser %i %c %k 100%%"
        << QStringList{"browser",           "--icon", "web", "Web Browser",
                       "/apps/web.desktop", "100%",   path};
    QTest::newRow("deprecated codes dropped")
        << "browser %d %D %n %N %v %m %u" << QStringList{"browser", url};
    QTest::newRow("extra spaces") << "  browser   %u  " << QStringList{"browser", url};
    QTest::newRow("unclosed quote") << "\"browser %u" << QStringList();
    QTest::newRow("unknown code") << "browser %z" << QStringList();
    QTest::newRow("a lone percent") << "browser %" << QStringList();
    QTest::newRow("empty") << "" << QStringList();
}

void PreviewTest::execLineBecomesTheCommand()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, command);
    const webbrowser::DesktopEntry entry{QStringLiteral("/apps/web.desktop"), exec,
                                         QStringLiteral("Web Browser"), QStringLiteral("web")};
    const std::optional<QStringList> made = webbrowser::command(
        entry, QUrl::fromLocalFile(QStringLiteral("/tmp/my site/it's \"1\".html")));
    QCOMPARE(made.value_or(QStringList()), command);
}

void PreviewTest::realDesktopWithoutAnyBrowserSaysSo()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("the desktop's way of opening files needs an X display (TAPESTREL_TEST_DISPLAY)");
    QTemporaryDir empty;
    useDesktop(empty.path());
    qputenv("PATH", QFile::encodeName(empty.path()));
    QtPlatform platform;
    QVERIFY(!platform.openInBrowser(QUrl::fromLocalFile(empty.filePath("page.html"))));
}

void PreviewTest::realDesktopOpensTheWebBrowser_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Receiver>("receiver");
    QTest::newRow("browser the default") << Setup::BrowserDefault << Receiver::Browser;
    QTest::newRow("browser installed only") << Setup::BrowserInstalledOnly << Receiver::Browser;
    QTest::newRow("browser for http only") << Setup::BrowserForHttpOnly << Receiver::Browser;
    QTest::newRow("default browser missing") << Setup::BrowserMissing << Receiver::Editor;
    QTest::newRow("no browser") << Setup::NoBrowser << Receiver::Editor;
}

// Under a bare window manager, with a stand-in text editor the handler of plain text and
// HTML files: the page fragment goes to the stand-in browser registered as the desktop's
// web browser, and to the editor only when no browser is registered.
void PreviewTest::realDesktopOpensTheWebBrowser()
{
    QFETCH(Setup, setup);
    QFETCH(Receiver, receiver);
    const bool viaFileType = receiver == Receiver::Editor;
    if (viaFileType && QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("the file type's handler needs an X display (TAPESTREL_TEST_DISPLAY)");
    if (viaFileType && QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        QSKIP("xdg-open (xdg-utils) is not installed");

    QTemporaryDir desktop;
    useDesktop(desktop.path());
    // Each stand-in copies the page it was given and then names itself and its arguments,
    // one a line. The browser's folder has a space in its name (xdg-open, which starts
    // the file type's handler, would split the editor's at it).
    const QString record = desktop.filePath(QStringLiteral("opened"));
    QVERIFY(QDir().mkpath(desktop.filePath(QStringLiteral("stand ins"))));
    auto standIn = [&](const char *name, const QString &folder) {
        const QString program = desktop.filePath(folder + name);
        const QByteArray to = QFile::encodeName(record);
        const QByteArray script = "#!/bin/sh\npage=\"$1\"\ncase \"$page\" in file://*) "
                                  "page=$(printf %s \"${page#file://}\" | sed 's/%20/ /g');; "
                                  "esac\ncp \"$page\" \"" +
                                  to + ".page\"\nprintf '%s\\n' " + name + " \"$@\" > \"" + to +
                                  ".tmp\"\nmv \"" + to + ".tmp\" \"" + to + "\"\n";
        writeAll(program, script);
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return QFile::encodeName(program);
    };
    const QByteArray browser = standIn("browser", QStringLiteral("stand ins/"));
    const QByteArray editor = standIn("editor", QString());
    const QString applications = desktop.filePath(QStringLiteral("data/applications/"));
    if (setup != Setup::NoBrowser && setup != Setup::BrowserMissing)
        QVERIFY(writeAll(applications + "standin-browser.desktop",
                         "[Desktop Entry]\nType=Application\nName=Stand-in Browser\nExec=\"" +
                             browser + "\" %U\nMimeType=text/html;x-scheme-handler/http;" +
                             (setup == Setup::BrowserForHttpOnly ? "" : "x-scheme-handler/https;") +
                             "\n"));
    QVERIFY(writeAll(applications + "standin-editor.desktop",
                     "[Desktop Entry]\nType=Application\nName=Stand-in Editor\nExec=" + editor +
                         " %f\nMimeType=text/plain;text/html;\n"));
    QByteArray defaults = "[Default Applications]\ntext/plain=standin-editor.desktop\n"
                          "text/html=standin-editor.desktop\n";
    switch (setup) {
    case Setup::BrowserDefault:
        defaults += "x-scheme-handler/https=standin-browser.desktop\n";
        break;
    case Setup::BrowserInstalledOnly:
        QVERIFY(writeAll(applications + "mimeinfo.cache",
                         "[MIME Cache]\nx-scheme-handler/https=standin-browser.desktop;\n"
                         "text/html=standin-browser.desktop;standin-editor.desktop;\n"));
        break;
    case Setup::BrowserForHttpOnly:
        defaults += "x-scheme-handler/http=standin-browser.desktop\n";
        break;
    case Setup::BrowserMissing:
        defaults += "x-scheme-handler/https=gone-browser.desktop\n";
        break;
    case Setup::NoBrowser:
        break;
    }
    QVERIFY(writeAll(desktop.filePath(QStringLiteral("config/mimeapps.list")), defaults));

    QTemporaryDir site;
    const QString saved = site.filePath(QStringLiteral("index.htm"));
    QVERIFY(writeAll(saved, "<p>old"));
    // A fragment, without <html>: judged by its content it is plain text.
    const QByteArray text("<p>A picture: <img src=\"a.png\">");
    QVERIFY(fixtures::setBytes(*m_text, text));
    QtPlatform platform;
    Preview preview(m_host.get(), m_text, platform);
    preview.show(saved);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 30000);
    const QStringList got =
        QString::fromLocal8Bit(readAll(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(got.value(0),
             receiver == Receiver::Browser ? QStringLiteral("browser") : QStringLiteral("editor"));
    QCOMPARE(got.size(), 2);
    if (receiver == Receiver::Browser)
        QCOMPARE(got.at(1), QString::fromUtf8(QUrl::fromLocalFile(preview.copyPath()).toEncoded()));
    else
        QCOMPARE(QFileInfo(got.at(1)).canonicalFilePath(),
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
