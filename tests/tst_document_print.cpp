// SPDX-License-Identifier: GPL-3.0-or-later
// Printing: the whole decoded text handed over, the warning when printing fails, the page
// layout wrapping long lines, and for real through Qt's print support on a PDF queue.
#include "accessibilityon.h"
#include "asnobody.h"
#include "buffer/documentbuffer.h"
#include "document/documentfiles.h"
#include "document/filedialogsettings.h"
#include "fakeplatform.h"
#include "filecommands.h"
#include "fileio/fileio.h"
#include "fileio/filenames.h"
#include "fixtures.h"
#include "main/mainwindow.h"
#include "platform/qtplatform.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace filecommands;

namespace {

// What the document holds when it is printed.
enum class Printed { Empty, ShortLine, LongLine, Lines };

// The queue scripts/printer.sh sets up as the default printer, and where its PDFs go.
const QString pdfQueue = QStringLiteral("Tapestrel_PDF");
// printsOnRealPrinter searches this folder by job number and deletes the PDF it finds once its
// page count is right.
const QString pdfFolder = QStringLiteral("/var/spool/cups-pdf/tapestrel");

// A platform that prints on the real default printer and scripts the rest.
class RealPrinterPlatform : public FakePlatform {
public:
    // The result goes back unchanged, so a refusal by the real queue reaches the window as a
    // failed print, while the messages are still recorded by the fake, where the tests read them.
    bool printText(const QString &text) override { return real.printText(text); }
    QtPlatform real;
};

// Reads the page count out of pdfinfo's report. Output without a "Pages:" line gives -1, which
// matches no expected count, so an unreadable PDF fails the comparison.
int pdfPages(const QString &pdf)
{
    const QString info = fixtures::runProgram(QStringLiteral("pdfinfo"), {pdf});
    // The multiline option lets ^ match at the start of a line inside the report; without it ^
    // would match only at the very start of the output.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// How the default font falls on the given printer's page: lines per page, and characters
// of 'x' per line.
struct PageMetrics {
    int linesPerPage = 0;
    int charsPerLine = 0;
};

// Both sizes are in the printer's own pixels, so the numbers hold only for the printer passed in.
// Fractions are dropped: a page 1000 high with a font 30 high gives 33 lines.
PageMetrics metricsOf(QPrinter &printer)
{
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Handing over the printer measures the font at the printer's resolution. Screen metrics
    // divided into printer pixels would give far too many lines.
    const QFontMetricsF fm(QFont(), &printer);
    PageMetrics m;
    m.linesPerPage = int(page.height() / fm.height());
    m.charsPerLine = int(page.width() / fm.horizontalAdvance(QLatin1Char('x')));
    return m;
}

QByteArray numberedLines(int count)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += "line " + QByteArray::number(i) + "\r\n";
    return out;
}

} // namespace

class DocumentPrintTest : public QObject, private Folder {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row as well, so no row sees files of
    // another.
    void init() { makeFolder(); }
    void cleanup() { removeFolder(); }

    void printHandsOverTheWholeDecodedText_data();
    void printHandsOverTheWholeDecodedText();
    void printFailureWarns();
    void printLayoutWrapsAndBreaksWithoutCutting();
    void printsOnRealPrinter_data();
    void printsOnRealPrinter();
    void printRefusedByRealQueueWarns();
};

void DocumentPrintTest::printHandsOverTheWholeDecodedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("printed");
    // Expects one print of an empty string, which is not the same as no print at all: the list
    // compared holds one item.
    QTest::newRow("empty document still prints") << QByteArray() << QString();
    // The two bytes C3 B6 must arrive as the one character ö, and CR LF, LF and CR must each come
    // through as they are, not turned into one kind.
    QTest::newRow("UTF-8 with every line end") << QByteArray("<H1>K\xc3\xb6ln</H1>\r\nLF\nCR\r")
                                               << QStringLiteral("<H1>Köln</H1>\r\nLF\nCR\r");
    // E9 would open a three-byte sequence in UTF-8, but CR follows it, so these bytes are not
    // valid UTF-8 and must be read one byte to a character, giving é.
    QTest::newRow("single-byte document")
        << QByteArray("caf\xe9\r\n") << QStringLiteral("café\r\n");
}

void DocumentPrintTest::printHandsOverTheWholeDecodedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, printed);
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    QVERIFY(fixtures::setBytes(e->text(), bytes));
    // Taken after the bytes are set, so the comparison below shows the effect of printing alone.
    const QString captionBefore = e->caption();
    e->run(QStringLiteral("Command3D24"));
    // Comparing with a one-item list also fails if the text is handed over twice.
    QCOMPARE(e->platform.printed, QStringList{printed});
    QVERIFY(e->platform.messages.isEmpty());
    QCOMPARE(e->text().wholeText(), bytes);
    QCOMPARE(e->caption(), captionBefore);
    QCOMPARE(e->focus(), &e->text());
}

void DocumentPrintTest::printFailureWarns()
{
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    const QString captionBefore = e->caption();
    // Must be set before the command runs. The rest of the test checks that a failed print costs
    // one warning and leaves text, caption and focus as a successful print does.
    e->platform.printerAvailable = false;
    e->run(QStringLiteral("Command3D24"));
    QCOMPARE(describe(e->platform.messages),
             warning(QStringLiteral("The document could not be printed.")));
    QCOMPARE(e->text().wholeText(), before);
    QCOMPARE(e->caption(), captionBefore);
    QCOMPARE(e->focus(), &e->text());
}

// Needs no print queue: printOn draws into a PDF file in the test's folder, and pdftotext then
// reports where each word landed.
void DocumentPrintTest::printLayoutWrapsAndBreaksWithoutCutting()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = path(QStringLiteral("out.pdf"));
    printer.setOutputFileName(pdf);
    // Measured on the same printer that is printed on, after its output format is set, so the line
    // counts fit the pages produced.
    const PageMetrics metrics = metricsOf(printer);
    QVERIFY(metrics.linesPerPage > 10 && metrics.charsPerLine > 10);

    // A line of words several lines wide, then enough short lines for a third page
    // (each page's share set in the middle of a page, away from rounding at its end).
    QStringList words;
    // Padding to four digits makes the words equally wide, w0001 to w0300. Joined by spaces they
    // make one line of 300 * 6 - 1 = 1799 characters.
    for (int i = 1; i <= 300; ++i)
        words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString longLine = words.join(QLatin1Char(' '));
    QStringList lines;
    // With 60 lines to a page and the long line wrapped over 20, the total is 1 + 20 + 120 = 141
    // lines, which lies between two pages (120) and three (180).
    const int shortLines = metrics.linesPerPage * 2;
    for (int i = 1; i <= shortLines; ++i)
        lines << QStringLiteral("line%1").arg(i);
    QVERIFY(QtPlatform::printOn(printer, QStringLiteral("begin\r\n") + longLine +
                                             QStringLiteral("\r\n") + lines.join("\r\n") +
                                             QStringLiteral("\r\n")));

    int code = -1;
    const QString boxes = fixtures::runProgram(QStringLiteral("pdftotext"),
                                               {QStringLiteral("-bbox"), pdf, "-"}, &code);
    QCOMPARE(code, 0);
    const QRegularExpression pageRe(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    // The groups are left, top, right and bottom edge, then the word itself; the checks below use
    // them by number.
    const QRegularExpression wordRe(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QStringList found;
    // Holds the distinct rows the long line's words stand on. The key is the page number followed
    // by the top edge, so rows at the same height on two pages count as two.
    QSet<QString> longLineRows;
    int pages = 0;
    for (const QString &chunk : boxes.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch page = pageRe.match(chunk);
        // The piece after the last closing page tag holds no page and must not be counted.
        if (!page.hasMatch())
            continue;
        ++pages;
        const double width = page.captured(1).toDouble();
        const double height = page.captured(2).toDouble();
        for (auto it = wordRe.globalMatch(chunk); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            // Inside the page: nothing is cut off at the right or the bottom.
            QVERIFY2(w.captured(3).toDouble() <= width && w.captured(4).toDouble() <= height,
                     qPrintable(w.captured(5)));
            found << w.captured(5);
            // Only words of the long line begin with w; the others are "begin" and "line1"
            // onwards.
            if (w.captured(5).startsWith(QLatin1Char('w')))
                longLineRows.insert(QString::number(pages) + w.captured(2));
        }
    }
    // Comparing the whole list in order catches a word lost, repeated or split where a line or
    // page breaks.
    QCOMPARE(found, QStringList{QStringLiteral("begin")} + words + lines);
    // The long line is wrapped over several printed lines.
    const int wrapped = int(longLineRows.size());
    QVERIFY2(wrapped >= 3, qPrintable(QString::number(wrapped)));
    QCOMPARE(pages, 3);
    QCOMPARE(pdfPages(pdf), 3);
}

void DocumentPrintTest::printsOnRealPrinter_data()
{
    QTest::addColumn<Printed>("content");
    QTest::addColumn<double>("pagesWorth"); // of lines; 0 for one short line
    QTest::addColumn<int>("pages");
    QTest::newRow("empty document") << Printed::Empty << 0.0 << 1;
    QTest::newRow("one line") << Printed::ShortLine << 0.0 << 1;
    // Half pages keep the expected count clear of rounding: 1.5 pages of text must take 2 sheets
    // and 2.5 must take 3, even if the measured figures are off by a line or so.
    QTest::newRow("a line one and a half pages long") << Printed::LongLine << 1.5 << 2;
    QTest::newRow("two and a half pages of lines") << Printed::Lines << 2.5 << 3;
}

void DocumentPrintTest::printsOnRealPrinter()
{
    QFETCH(Printed, content);
    QFETCH(double, pagesWorth);
    QFETCH(int, pages);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.printerName() != pdfQueue)
        QSKIP("the default printer is not the PDF printer of scripts/printer.sh (as root, "
              "scripts/test.sh starts it); nothing is sent to a real printer");
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty())
        QSKIP("pdfinfo or lpstat is not installed");

    // This printer is only measured. The printing itself goes through the window and
    // RealPrinterPlatform further down.
    QPrinter printer(info, QPrinter::HighResolution);
    const PageMetrics metrics = metricsOf(printer);
    QByteArray bytes;
    switch (content) {
    case Printed::Empty:
        break;
    case Printed::ShortLine:
        bytes = "<H1>Printed</H1>\r\n";
        break;
    case Printed::LongLine:
        // A run of x without a space can only be wrapped inside the word. With 90 characters to a
        // line and 60 lines to a page, 1.5 pages is 8100 characters, or 90 lines.
        bytes = QByteArray(int(metrics.charsPerLine * metrics.linesPerPage * pagesWorth), 'x');
        break;
    case Printed::Lines:
        bytes = numberedLines(int(metrics.linesPerPage * pagesWorth));
        break;
    }

    // Collects the first field of each lpstat line, the job id, made of the queue name, a hyphen
    // and a number. Sets make it easy to subtract the jobs already there.
    auto completedJobs = [] {
        const QString out =
            fixtures::runProgram(QStringLiteral("lpstat"), {"-W", "completed", "-o", pdfQueue});
        QSet<QString> ids;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ids.insert(line.section(QLatin1Char(' '), 0, 0));
        return ids;
    };
    // Must be read before the click, or the new job could already be among the old ones and never
    // show up as added.
    const QSet<QString> before = completedJobs();

    RealPrinterPlatform platform;
    MainWindow window(platform);
    window.show();
    QVERIFY(fixtures::setBytes(*window.buffer(), bytes));
    QTest::mouseClick(window.findChild<QAbstractButton *>(QStringLiteral("Command3D24")),
                      Qt::LeftButton);
    QCOMPARE(describe(platform.messages), QString());

    // The job must complete; the time limit is only there so a lost job fails the test.
    QSet<QString> added;
    // The macro evaluates the expression again on each try, so added holds the latest difference
    // when it succeeds. Exactly one new job is accepted.
    QTRY_VERIFY_WITH_TIMEOUT((added = completedJobs() - before).size() == 1, 120000);
    // Takes what follows the last hyphen: an id ending in "-12" gives 12, the number looked for in
    // the PDF's name.
    const QString id = added.values().first().section(QLatin1Char('-'), -1);
    QString pdf;
    // The PDF is waited for separately, by polling the folder, and pdf keeps the path found by the
    // last try.
    QTRY_VERIFY_WITH_TIMEOUT(!(pdf =
                                   [&] {
                                       const QStringList files = QDir(pdfFolder).entryList(
                                           {QStringLiteral("*job_%1.pdf").arg(id)}, QDir::Files);
                                       return files.isEmpty()
                                                  ? QString()
                                                  : QDir(pdfFolder).filePath(files.first());
                                   }())
                                  .isEmpty(),
                             30000);
    QCOMPARE(pdfPages(pdf), pages);
    // A failed comparison above returns first, so a PDF with the wrong page count stays in the
    // folder.
    QFile::remove(pdf);
}

void DocumentPrintTest::printRefusedByRealQueueWarns()
{
    if (QPrinterInfo::defaultPrinter().printerName() != pdfQueue)
        QSKIP("the default printer is not the PDF printer of scripts/printer.sh (as root, "
              "scripts/test.sh starts it)");
    int code = -1;
    fixtures::runProgram(QStringLiteral("cupsreject"), {pdfQueue}, &code);
    // A nonzero exit code means the queue still accepts jobs, so going on would really print.
    if (code != 0)
        QSKIP("this user may not make the PDF printer refuse jobs");
    RealPrinterPlatform platform;
    MainWindow window(platform);
    window.show();
    QVERIFY(fixtures::setBytes(*window.buffer(), "refused"));
    QTest::mouseClick(window.findChild<QAbstractButton *>(QStringLiteral("Command3D24")),
                      Qt::LeftButton);
    // Comes before the comparisons because a failed one returns at once and would leave the queue
    // refusing jobs for later tests.
    fixtures::runProgram(QStringLiteral("cupsaccept"), {pdfQueue});
    QCOMPARE(describe(platform.messages),
             warning(QStringLiteral("The document could not be printed.")));
    QCOMPARE(window.buffer()->wholeText(), QByteArray("refused"));
}

QTEST_MAIN(DocumentPrintTest)
#include "tst_document_print.moc"
