// SPDX-License-Identifier: GPL-3.0-or-later
// The grey look of the editor's windows keeps every text readable, whatever palette the
// desktop gives the program: light, dark or high contrast.
#include "about/aboutbox.h"
#include "about/helpwindow.h"
#include "dialogs/addressdialog.h"
#include "dialogs/anchordialog.h"
#include "dialogs/graphicdialog.h"
#include "dialogs/hyperlinkdialog.h"
#include "fakeplatform.h"
#include "lists/bulletedlistdialog.h"
#include "lists/descriptivelistdialog.h"
#include "lists/numberedlistdialog.h"
#include "main/mainwindow.h"
#include "widgets/widgets3d.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance(const QColor &c)
{
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 45));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(55, 55, 55));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(60, 110, 180));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return p;
}

QPalette highContrastPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::yellow);
    p.setColor(QPalette::Button, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, Qt::cyan);
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// The text and background roles a widget of this kind is drawn with.
std::pair<QPalette::ColorRole, QPalette::ColorRole> rolesOf(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
        qobject_cast<const QPlainTextEdit *>(w))
        return {QPalette::Text, QPalette::Base};
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w) ||
        qobject_cast<const QGroupBox *>(w))
        return {QPalette::WindowText, QPalette::Window};
    if (qobject_cast<const QAbstractButton *>(w))
        return {QPalette::ButtonText, QPalette::Button};
    return {QPalette::WindowText, QPalette::Window};
}

bool drawsText(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QGroupBox *>(w) ||
           qobject_cast<const QMenuBar *>(w);
}

// Every text-drawing control of the window, as "name: ratio", whose text stands out from
// its background by less than the ratio 4.5 the accessibility guidelines ask of text (2
// for a greyed-out control), in the state it is in.
QStringList unreadable(QWidget *window)
{
    QStringList found;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        if (!drawsText(w))
            continue;
        const auto [text, background] = rolesOf(w);
        const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QPalette &p = w->palette();
        const double ratio = contrast(p.color(group, text), p.color(group, background));
        // Disabled captions are greyed on purpose (dark grey on grey); legible still.
        const double needed = w->isEnabled() ? 4.5 : 2.0;
        if (ratio < needed)
            found << QStringLiteral("%1 (%2): %3")
                         .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                         .arg(ratio, 0, 'f', 2);
    }
    return found;
}

// The editor's windows, each made over the main window as the commands make them.
using Make = std::function<std::unique_ptr<QWidget>(MainWindow &, Platform &)>;
template <class Window> Make dialog()
{
    return [](MainWindow &main, Platform &platform) -> std::unique_ptr<QWidget> {
        return std::make_unique<Window>(main.text1(), platform, &main);
    };
}
const std::vector<std::pair<const char *, Make>> &windows()
{
    static const std::vector<std::pair<const char *, Make>> all = {
        {"MainForm", nullptr},
        {"LINKTEXT", dialog<HyperlinkDialog>()},
        {"LinkGraph", dialog<GraphicDialog>()},
        {"Anchor1", dialog<AnchorDialog>()},
        {"AddressForm", dialog<AddressDialog>()},
        {"Numbered", dialog<NumberedListDialog>()},
        {"Bulleted", dialog<BulletedListDialog>()},
        {"Descriptive", dialog<DescriptiveListDialog>()},
        {"AboutFrm", dialog<AboutBox>()},
        {"Help",
         [](MainWindow &main, Platform &) -> std::unique_ptr<QWidget> {
             return std::make_unique<HelpWindow>(&main);
         }},
    };
    return all;
}

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_original = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(m_original); }

    void everyTextIsReadableUnderTheDesktopPalette_data();
    void everyTextIsReadableUnderTheDesktopPalette();
    void greyPaletteGivesEveryWindowTheSameColours();
    void dialogBoxKeysThatMustChangeNothing_data();
    void dialogBoxKeysThatMustChangeNothing();

private:
    QPalette m_original;
};

void WidgetsTest::everyTextIsReadableUnderTheDesktopPalette_data()
{
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<int>("window"); // index into windows()

    const QList<std::pair<const char *, QPalette>> palettes = {
        {"light", QPalette(QColor(239, 239, 239))},
        {"dark", darkPalette()},
        {"high contrast", highContrastPalette()},
    };
    for (const auto &[name, palette] : palettes)
        for (std::size_t i = 0; i < windows().size(); ++i)
            QTest::addRow("%s, %s", windows()[i].first, name) << palette << int(i);
}

void WidgetsTest::everyTextIsReadableUnderTheDesktopPalette()
{
    QFETCH(QPalette, desktop);
    QFETCH(int, window);

    QApplication::setPalette(desktop);
    FakePlatform platform;
    MainWindow main(platform);
    const Make &make = windows()[std::size_t(window)].second;
    std::unique_ptr<QWidget> shown = make ? make(main, platform) : nullptr;
    QWidget *target = shown ? shown.get() : &main;
    target->show();
    QVERIFY(QTest::qWaitForWindowExposed(target));

    const QStringList bad = unreadable(target);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QStringLiteral("; "))));
}

// The main window and a dialog, under a dark desktop, show the same grey with black text
// as under a light one.
void WidgetsTest::greyPaletteGivesEveryWindowTheSameColours()
{
    QApplication::setPalette(darkPalette());
    FakePlatform platform;
    MainWindow main(platform);
    HyperlinkDialog dialog(main.text1(), platform, &main);
    for (QWidget *w : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&dialog)}) {
        QCOMPARE(w->palette().color(QPalette::Window), QColor(192, 192, 192));
        QCOMPARE(w->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        QCOMPARE(w->palette().color(QPalette::Base), QColor(255, 255, 255));
        QCOMPARE(w->palette().color(QPalette::Text), QColor(0, 0, 0));
    }
    QCOMPARE(main.menuBar()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(main.menuBar()->palette().color(QPalette::Window), QColor(192, 192, 192));
}

void WidgetsTest::dialogBoxKeysThatMustChangeNothing_data()
{
    QTest::addColumn<int>("window"); // index into windows()
    for (std::size_t i = 1; i < windows().size(); ++i)
        QTest::addRow("%s", windows()[i].first) << int(i);
}

// In every text box of every dialog: Insert never turns typing into overwriting, and the
// zoom keys and Ctrl+wheel neither change the text nor the box's font.
void WidgetsTest::dialogBoxKeysThatMustChangeNothing()
{
    QFETCH(int, window);
    FakePlatform platform;
    MainWindow main(platform);
    std::unique_ptr<QWidget> shown = windows()[std::size_t(window)].second(main, platform);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

    QList<QWidget *> boxes;
    for (QLineEdit *e : shown->findChildren<QLineEdit *>())
        boxes << e;
    for (QPlainTextEdit *e : shown->findChildren<QPlainTextEdit *>())
        boxes << e;
    for (QWidget *box : std::as_const(boxes)) {
        if (!box->isEnabled())
            continue;
        auto *line = qobject_cast<QLineEdit *>(box);
        auto *plain = qobject_cast<QPlainTextEdit *>(box);
        const auto text = [&] { return line ? line->text() : plain->toPlainText(); };
        if (line) {
            line->setText(QStringLiteral("ab"));
            line->setCursorPosition(1);
        } else {
            plain->setPlainText(QStringLiteral("ab"));
            QTextCursor c = plain->textCursor();
            c.setPosition(1);
            plain->setTextCursor(c);
        }
        box->setFocus();
        const qreal points = box->font().pointSizeF();
        const QByteArray name = box->objectName().toUtf8();

        QTest::keyClick(box, Qt::Key_Insert);
        QTest::keyClick(box, Qt::Key_X);
        QVERIFY2(text() == QStringLiteral("axb"), name.constData());

        for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Minus})
            QTest::keyClick(box, key, Qt::ControlModifier);
        QWidget *surface = plain ? plain->viewport() : box;
        const QPointF at(5, 5);
        QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &wheel);
        QVERIFY2(text() == QStringLiteral("axb"), name.constData());
        QVERIFY2(box->font().pointSizeF() == points, name.constData());
    }
}

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
