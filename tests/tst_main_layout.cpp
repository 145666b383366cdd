// SPDX-License-Identifier: GPL-3.0-or-later
// The one-time layout of the main window: the pure function against known screens, and a
// real window placed where the function says, staying there when resized.
#include "fakeplatform.h"
#include "main/mainlayout.h"
#include "main/mainwindow.h"
#include "widgets/twips.h"
#include "widgets/widgets3d.h"

#include <QTest>

#include <cmath>

namespace {

// Every picture button of the row with its initial Left, Width and Height.
struct RowButton {
    // Also the widget's object name, by which the tests find it in the layout and in the real
    // window.
    const char *name;
    // In twips, 15 to a pixel: 375 is 25 pixels and 495 is 33. The height is not kept here because
    // every button of the row is expected to be 375 high.
    double left, width;
};
// In order of Left, not of the numbers in the names. Neighbours within a group overlap by 15
// twips, one pixel: Command3D22 ends at 240 + 375 = 615 and Command3D23 starts at 600.
const RowButton rowButtons[] = {
    {"Command3D22", 240, 375},  {"Command3D23", 600, 375},  {"Command3D25", 960, 375},
    {"Command3D24", 1320, 375}, {"Command3D12", 1920, 375}, {"Command3D13", 2280, 375},
    {"Command3D14", 2640, 375}, {"Command3D9", 3240, 375},  {"Command3D10", 3600, 375},
    {"Command3D11", 3960, 375}, {"Command3D1", 4560, 495},  {"Command3D2", 5040, 495},
    {"Command3D3", 5520, 495},  {"Command3D4", 6000, 495},  {"Command3D5", 6480, 495},
    {"Command3D6", 6960, 495},  {"Command3D7", 7440, 495},  {"Command3D8", 7920, 495},
    {"Command3D15", 8400, 615},
};

// The panel buttons in their initial places, top to bottom.
const struct {
    const char *name;
    // Measured from the panel's own top edge, not the window's, since these buttons are children
    // of Panel3D1.
    double top;
} panelButtons[] = {{"Command3D16", 240},  {"Command3D17", 960},  {"Command3D18", 1680},
                    {"Command3D21", 2400}, {"Command3D26", 3120}, {"Command3D28", 3840},
                    {"Command3D27", 4560}, {"Command3D19", 6000}};

// Used in the test row names, so it shows twips: a 640 x 480 screen reads "9600x7200".
QString screenName(double W, double H)
{
    return QStringLiteral("%1x%2").arg(W).arg(H);
}

// The expected places include fractions such as 7200 / 13, so exact equality would fail on
// rounding. The margin is still fine enough to tell 180.1 from 180.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.01;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height());
}

QString describe(const QLineF &l)
{
    return QStringLiteral("(%1, %2)-(%3, %4)").arg(l.x1()).arg(l.y1()).arg(l.x2()).arg(l.y2());
}

// A twips rectangle on the screen: edges divided by 15 and rounded.
QRect pixels(const QRectF &r)
{
    // Edges are rounded, never sizes, so stacked controls meet without a gap. On the 9600 x 7200
    // screen the seventh stacked button runs from 3443.08 to 3996.92, which gives pixels 230 to
    // 266: 36 high, although its height of 553.85 alone would round to 37.
    auto px = [](double t) { return int(std::lround(t / 15)); };
    // This QRect constructor takes the bottom right pixel as part of the rectangle, hence the - 1
    // on both far edges.
    return QRect(QPoint(px(r.left()), px(r.top())),
                 QPoint(px(r.left() + r.width()) - 1, px(r.top() + r.height()) - 1));
}

// The 30 controls: 3 named here, 19 of the row and 8 of the panel. The eight lines are not among
// them; they are checked separately.
QStringList allControlNames()
{
    QStringList names{QStringLiteral("Text1"), QStringLiteral("Panel3D1"),
                      QStringLiteral("Label1")};
    for (const RowButton &b : rowButtons)
        names << QString::fromLatin1(b.name);
    for (const auto &b : panelButtons)
        names << QString::fromLatin1(b.name);
    // Sorted so that the list can be compared with the sorted keys of a layout, whatever order
    // those come in.
    names.sort();
    return names;
}

} // namespace

// The first three tests look at computeLayout() alone. The last two build a MainWindow on a
// FakePlatform with a chosen screen size and read the places of its widgets.
class MainLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void controlsForScreen_data();
    void controlsForScreen();
    void linesForScreen_data();
    void linesForScreen();
    void windowCoversTheScreenAndEveryControlIsPlaced();

    void realWindowStandsWhereTheLayoutSays_data();
    void realWindowStandsWhereTheLayoutSays();
    void resizingTheWindowMovesNothing();
};

// Four screens with 30 controls each make 120 rows, so a failure names both the screen and the
// control.
void MainLayoutTest::controlsForScreen_data()
{
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRectF>("expected");

    auto add = [](double W, double H, const QString &control, const QRectF &rect) {
        QTest::addRow("%s %s", qPrintable(screenName(W, H)), qPrintable(control))
            << W << H << control << rect;
    };
    // The top is a tenth of the screen's height less 480: 240 for a height of 7200 and 420 for
    // 9000.
    auto addRow = [&](double W, double H, double top) {
        for (const RowButton &b : rowButtons)
            add(W, H, QString::fromLatin1(b.name), {b.left, top, b.width, 375});
    };
    auto addInitialPanelButtons = [&](double W, double H) {
        for (const auto &b : panelButtons)
            add(W, H, QString::fromLatin1(b.name), {240, b.top, 600, 600});
    };

    // A 640 x 480 screen: smaller panel buttons, restacked.
    add(9600, 7200, QStringLiteral("Text1"), {120, 720, 7968, 5760});
    addRow(9600, 7200, 240);
    // On this screen a panel button is a thirteenth of the screen's height, not 600. Eight of them
    // from 120 down end at about 4551, inside the panel's 5400; in their initial places the lowest
    // would end at 6600.
    const double h = 7200.0 / 13; // about 554
    add(9600, 7200, QStringLiteral("Panel3D1"), {8352, 1080, h * 1.8, 5400});
    add(9600, 7200, QStringLiteral("Label1"), {8352, 720, 1095, 255});
    // Not the order of panelButtons: Command3D21 moves from fourth place to the bottom, and
    // Command3D27 comes before Command3D28.
    const char *stack[] = {"Command3D16", "Command3D17", "Command3D18", "Command3D26",
                           "Command3D27", "Command3D28", "Command3D19", "Command3D21"};
    for (int k = 0; k < 8; ++k)
        add(9600, 7200, QString::fromLatin1(stack[k]), {240, 120 + k * h, h, h});

    // An 800 x 600 screen: the panel buttons keep their size and places.
    add(12000, 9000, QStringLiteral("Text1"), {120, 900, 9960, 7200});
    addRow(12000, 9000, 420);
    // The left edge is 87% of the screen's width and the height 75% of its height: 10440 of 12000
    // and 6750 of 9000. The lowest panel button ends at 6600, so all of them fit.
    add(12000, 9000, QStringLiteral("Panel3D1"), {10440, 1080, 1095, 6750});
    add(12000, 9000, QStringLiteral("Label1"), {10440, 720, 1095, 255});
    addInitialPanelButtons(12000, 9000);

    // One twip off 480 pixels either way is the general case, even where the panel is too
    // short for its lowest buttons.
    for (double H : {7199.0, 7201.0}) {
        // Left, top, width and height follow the screen: 120, then 10% of the height, 83% of the
        // width (7968 of 9600) and 80% of the height.
        add(9600, H, QStringLiteral("Text1"), {120, H * 0.1, 7968, H * 0.8});
        addRow(9600, H, H * 0.1 - 480);
        add(9600, H, QStringLiteral("Panel3D1"), {8352, 1080, 1095, H * 0.75});
        add(9600, H, QStringLiteral("Label1"), {8352, 720, 1095, 255});
        // Command3D19 is still expected at 6000, although the panel is only about 5400 high here.
        // Restacking belongs to the height of exactly 7200.
        addInitialPanelButtons(9600, H);
    }
}

void MainLayoutTest::controlsForScreen()
{
    QFETCH(double, W);
    QFETCH(double, H);
    QFETCH(QString, control);
    QFETCH(QRectF, expected);

    const MainLayout layout = computeLayout(W, H);
    // Checked first, because value() gives an empty rectangle for a name that is not there, and
    // the failure would then speak of a wrong place instead of a missing control.
    QVERIFY2(layout.controls.contains(control), qPrintable(control));
    const QRectF actual = layout.controls.value(control);
    QVERIFY2(near(actual.left(), expected.left()) && near(actual.top(), expected.top()) &&
                 near(actual.width(), expected.width()) && near(actual.height(), expected.height()),
             qPrintable(describe(actual) + QStringLiteral(" instead of ") + describe(expected)));
}

void MainLayoutTest::linesForScreen_data()
{
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QLineF>("expected");

    auto add = [](double W, double H, const char *line, const QLineF &ends) {
        QTest::addRow("%s %s", qPrintable(screenName(W, H)), line)
            << W << H << QString::fromLatin1(line) << ends;
    };
    // The lines of the row's frame lie 60 above the buttons and 45 below them: with buttons from
    // 240 to 615, at 180 and 660. The hint frame is 1080 x 240, 15 less each way than the label's
    // 1095 x 255, so its one-pixel right and bottom lines still fall within the label's rectangle.
    auto addScreen = [&](double W, double H, double upper, double lower, double left) {
        // The frame of the button row.
        add(W, H, "Line1", {120, upper, 9120, upper});
        add(W, H, "Line2", {120, upper, 120, lower});
        add(W, H, "Line3", {120, lower, 9120, lower});
        add(W, H, "Line4", {9120, upper, 9120, lower});
        // The frame of the hint label.
        add(W, H, "Line5", {left, 720, left + 1080, 720});
        add(W, H, "Line6", {left, 960, left + 1080, 960});
        add(W, H, "Line7", {left, 720, left, 960});
        add(W, H, "Line8", {left + 1080, 720, left + 1080, 960});
    };
    addScreen(9600, 7200, 180, 660, 8352);
    addScreen(12000, 9000, 360, 840, 10440);
    // One twip more in height moves the row's frame by 0.1, while the hint frame stays at 720.
    addScreen(9600, 7201, 180.1, 660.1, 8352);
}

void MainLayoutTest::linesForScreen()
{
    QFETCH(double, W);
    QFETCH(double, H);
    QFETCH(QString, line);
    QFETCH(QLineF, expected);

    // A missing line would come back with both ends at (0, 0), which no expected line has, so it
    // fails here too.
    const QLineF actual = computeLayout(W, H).lines.value(line);
    QVERIFY2(near(actual.x1(), expected.x1()) && near(actual.y1(), expected.y1()) &&
                 near(actual.x2(), expected.x2()) && near(actual.y2(), expected.y2()),
             qPrintable(describe(actual) + QStringLiteral(" instead of ") + describe(expected)));
}

void MainLayoutTest::windowCoversTheScreenAndEveryControlIsPlaced()
{
    for (const QSizeF screen : {QSizeF(9600, 7200), QSizeF(12000, 9000), QSizeF(28800, 16200)}) {
        const MainLayout layout = computeLayout(screen.width(), screen.height());
        QCOMPARE(layout.window, QRectF(QPointF(0, 0), screen));
        QStringList names = layout.controls.keys();
        names.sort();
        // Equal lists also rule out an extra control, which the row by row test above would not
        // notice.
        QCOMPARE(names, allControlNames());
        QCOMPARE(layout.lines.size(), 8);
    }
}

void MainLayoutTest::realWindowStandsWhereTheLayoutSays_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("640x480") << QSize(9600, 7200);
    QTest::newRow("800x600") << QSize(12000, 9000);
    QTest::newRow("1920x1080") << QSize(28800, 16200);
    // 7201 twips still round to 480 pixels. The window is therefore as large as on the 640x480
    // screen, but its panel buttons must keep their initial size and places: the choice has to be
    // made in twips, before rounding.
    QTest::newRow("height 7201 twips") << QSize(9600, 7201);
}

void MainLayoutTest::realWindowStandsWhereTheLayoutSays()
{
    QFETCH(QSize, screen);

    FakePlatform platform;
    // Set before the window is made. The form is never shown in this test, so its places must
    // already be final when the constructor returns.
    platform.screen = screen;
    MainWindow form(platform);
    const MainLayout layout = computeLayout(screen.width(), screen.height());

    QCOMPARE(form.pos(), QPoint(0, 0));
    QCOMPARE(form.size(), QSize(int(std::lround(screen.width() / 15.0)),
                                int(std::lround(screen.height() / 15.0))));

    QWidget *panel = form.findChild<QWidget *>(QStringLiteral("Panel3D1"));
    QVERIFY(panel);
    for (const QString &name : allControlNames()) {
        QWidget *control = form.findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        bool panelButton = false;
        for (const auto &b : panelButtons)
            panelButton = panelButton || name == QLatin1String(b.name);
        // Panel buttons stand inside the panel; everything else on the window's surface.
        QCOMPARE(control->parentWidget(), panelButton ? panel : form.centralWidget());
        // geometry() is relative to the parent widget, as are the layout's rectangles for the
        // panel's buttons. That is why the parent is checked first.
        QVERIFY2(control->geometry() == pixels(layout.controls.value(name)),
                 qPrintable(QStringLiteral("%1 at (%2, %3, %4 x %5)")
                                .arg(name)
                                .arg(control->x())
                                .arg(control->y())
                                .arg(control->width())
                                .arg(control->height())));
    }

    for (int n = 1; n <= 8; ++n) {
        const QString name = QStringLiteral("Line%1").arg(n);
        auto *line = form.findChild<DrawnLine *>(name);
        QVERIFY2(line, qPrintable(name));
        QCOMPARE(line->parentWidget(), form.centralWidget());
        const QLineF ends = layout.lines.value(name);
        // The line keeps its ends in unrounded twips; only its geometry is in pixels.
        QCOMPARE(QLineF(line->x1(), line->y1(), line->x2(), line->y2()), ends);
        // One pixel wide, from end to end.
        const QRect expected =
            pixels(QRectF(QPointF(qMin(ends.x1(), ends.x2()), qMin(ends.y1(), ends.y2())),
                          QPointF(qMax(ends.x1(), ends.x2()), qMax(ends.y1(), ends.y2()))))
                .adjusted(0, 0, 1, 1);
        QCOMPARE(line->geometry(), expected);
        QVERIFY(line->width() == 1 || line->height() == 1);
        // Dark grey on the top and left of the button row and on the hint frame's top and
        // right; white elsewhere.
        const bool dark = n == 1 || n == 2 || n == 5 || n == 8;
        QCOMPARE(line->colour(), dark ? QColor(128, 128, 128) : QColor(255, 255, 255));
    }
}

void MainLayoutTest::resizingTheWindowMovesNothing()
{
    FakePlatform platform;
    platform.screen = QSize(9600, 7200);
    MainWindow form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Describes every named widget on the window's surface, the panel's buttons included, since
    // findChildren() searches all levels. The strings let a failing comparison show which widget
    // moved.
    auto places = [&form] {
        QStringList all;
        const QList<QWidget *> children = form.centralWidget()->findChildren<QWidget *>();
        for (QWidget *w : children)
            if (!w->objectName().isEmpty())
                all << QStringLiteral("%1 %2,%3 %4x%5")
                           .arg(w->objectName())
                           .arg(w->x())
                           .arg(w->y())
                           .arg(w->width())
                           .arg(w->height());
        all.sort();
        return all;
    };
    const QStringList before = places();
    // 30 controls and 8 lines. There may be more, as widgets can have named children of their own.
    QVERIFY(before.size() >= 38);

    // Smaller, larger, and back to the size the window started with.
    for (const QSize size : {QSize(300, 200), QSize(1200, 900), QSize(640, 480)}) {
        form.resize(size);
        // The window system may apply a new size later, so this waits for it. Events still pending
        // are then handled before the places are read.
        QTRY_COMPARE(form.size(), size);
        QCoreApplication::processEvents();
        QCOMPARE(places(), before);
    }
    // The resulting size depends on the desktop, so only the places are compared.
    form.showMaximized();
    QCoreApplication::processEvents();
    QCOMPARE(places(), before);
}

QTEST_MAIN(MainLayoutTest)
#include "tst_main_layout.moc"
