// SPDX-License-Identifier: GPL-3.0-or-later
// The grey look of the editor's windows keeps every text readable, whatever palette the
// desktop gives the program: light, dark or high contrast, and the text box draws its text,
// caret and selection in the desktop's colours. Enter presses the focused push
// button of every window, as Space does, and nothing else.
#include "about/aboutbox.h"
#include "about/helpwindow.h"
#include "asnobody.h"
#include "buffer/documentbuffer.h"
#include "buffer/htmlcolouring.h"
#include "commands/checkwindow.h"
#include "commands/findwindow.h"
#include "commands/gotolinedialog.h"
#include "dialogs/addressdialog.h"
#include "dialogs/anchordialog.h"
#include "dialogs/graphicdialog.h"
#include "dialogs/hyperlinkdialog.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "lists/bulletedlistdialog.h"
#include "lists/descriptivelistdialog.h"
#include "lists/numberedlistdialog.h"
#include "main/mainwindow.h"
#include "testutil.h"
#include "widgets/widgets3d.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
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
        return std::make_unique<Window>(main.buffer(), platform, &main);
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

enum class Desktop { Light, Dark, HighContrast };
// When the desktop's palette reaches the text box: before it is made; after it is made,
// with a small document shown; or before an uncoloured large document is shown.
enum class When { AtStart, AfterAChange, AfterAChangeUncoloured };

QPalette paletteOf(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Light:
        return QPalette(QColor(239, 239, 239));
    case Desktop::Dark:
        return darkPalette();
    case Desktop::HighContrast:
        return highContrastPalette();
    }
    return {};
}

// A colour as the component gives it: 0xBBGGRR.
QColor componentColour(long value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// The colour most of the pixels of the area have.
QColor commonest(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            best = it.key(), most = it.value();
    return QColor(best);
}

// The windows with push buttons, for the keys that press them.
enum class Window {
    Hyperlink,
    Graphic,
    Anchor,
    Address,
    Numbered,
    Bulleted,
    Descriptive,
    About,
    Help,
    Replace,
    Check,
    GoToLine
};

// The main window on a scripted platform, holding "<b>word</b> and word" with the first
// "word" selected, and one of its windows, shown and active.
struct ButtonWindow {
    explicit ButtonWindow(Window kind) : main(platform)
    {
        main.show();
        DocumentBuffer *text = main.buffer();
        fixtures::setBytes(*text, "<b>word</b> and word");
        text->selectRange(3, 4);
        switch (kind) {
        case Window::Hyperlink:
            window = new HyperlinkDialog(text, platform, &main);
            break;
        case Window::Graphic:
            window = new GraphicDialog(text, platform, &main);
            break;
        case Window::Anchor:
            window = new AnchorDialog(text, platform, &main);
            break;
        case Window::Address:
            window = new AddressDialog(text, platform, &main);
            break;
        case Window::Numbered:
            window = new NumberedListDialog(text, platform, &main);
            break;
        case Window::Bulleted:
            window = new BulletedListDialog(text, platform, &main);
            break;
        case Window::Descriptive:
            window = new DescriptiveListDialog(text, platform, &main);
            break;
        case Window::About:
            window = new AboutBox(text, platform, &main);
            break;
        case Window::Help:
            window = HelpWindow::showFor(&main);
            break;
        case Window::Replace:
            window = FindWindow::showFor(&main, text, FindWindow::Mode::Replace);
            break;
        case Window::Check:
            window = CheckWindow::runFor(&main, text);
            break;
        case Window::GoToLine:
            window = new GoToLineDialog(text, &main);
            break;
        }
        window->show();
        window->activateWindow();
    }

    // What the user sees of the document and the window.
    QStringList outcome() const
    {
        const DocumentBuffer *text = main.buffer();
        QStringList seen{
            QString::fromLatin1(text->wholeText()), QString::number(text->selectionStart()),
            QString::number(text->selectionLength()),
            window && window->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")};
        if (!window)
            return seen;
        if (auto *dialog = qobject_cast<QDialog *>(window))
            seen << QString::number(dialog->result());
        for (const MessageRequest &m : platform.messages)
            seen << m.text;
        for (const QLineEdit *box : window->findChildren<QLineEdit *>())
            seen << box->objectName() + QLatin1Char('=') + box->text();
        for (const QPlainTextEdit *box : window->findChildren<QPlainTextEdit *>())
            seen << box->objectName() + QLatin1Char('=') + box->toPlainText();
        for (const QLabel *label : window->findChildren<QLabel *>())
            seen << label->text();
        if (QWidget *focus = QApplication::focusWidget())
            seen << QStringLiteral("focus ") + focus->objectName();
        return seen;
    }

    FakePlatform platform;
    MainWindow main;
    // Help goes when it closes.
    QPointer<QWidget> window;
};

} // namespace

Q_DECLARE_METATYPE(Window)
Q_DECLARE_METATYPE(Desktop)
Q_DECLARE_METATYPE(When)

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_original = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(m_original); }

    void paintsWhereNoThreadCanStart();

    void everyTextIsReadableUnderTheDesktopPalette_data();
    void everyTextIsReadableUnderTheDesktopPalette();
    void greyPaletteGivesEveryWindowTheSameColours();
    void dialogBoxKeysThatMustChangeNothing_data();
    void dialogBoxKeysThatMustChangeNothing();
    void theTextBoxDrawsInTheDesktopsTextColours_data();
    void theTextBoxDrawsInTheDesktopsTextColours();
    void enterPressesTheFocusedPushButton_data();
    void enterPressesTheFocusedPushButton();
    void enterInADialogsTextBoxPressesNothing_data();
    void enterInADialogsTextBoxPressesNothing();
    void closeButtonsSayThatEscClosesTheirWindow_data();
    void closeButtonsSayThatEscClosesTheirWindow();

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
    HyperlinkDialog dialog(main.buffer(), platform, &main);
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

void WidgetsTest::theTextBoxDrawsInTheDesktopsTextColours_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<When>("when");
    const std::pair<const char *, Desktop> desktops[] = {{"light", Desktop::Light},
                                                         {"dark", Desktop::Dark},
                                                         {"high contrast", Desktop::HighContrast}};
    const std::pair<const char *, When> times[] = {{"at start", When::AtStart},
                                                   {"after a change", When::AfterAChange},
                                                   {"uncoloured", When::AfterAChangeUncoloured}};
    for (const auto &[desktopName, desktop] : desktops)
        for (const auto &[whenName, when] : times)
            QTest::addRow("%s, %s", desktopName, whenName) << desktop << when;
}

// The text box draws the text on the desktop's paper in its text colour, the caret in
// that colour too, the selection in the highlight colour and tags readably on that paper;
// a palette changed while the editor runs is followed.
void WidgetsTest::theTextBoxDrawsInTheDesktopsTextColours()
{
    QFETCH(Desktop, desktop);
    QFETCH(When, when);
    const QPalette wanted = paletteOf(desktop);
    const QPalette other = paletteOf(desktop == Desktop::Light ? Desktop::Dark : Desktop::Light);

    QApplication::setPalette(when == When::AtStart ? wanted : other);
    FakePlatform platform;
    MainWindow main(platform);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    DocumentBuffer *text = main.buffer();
    const QByteArray page("<b>word</b> and word");
    QVERIFY(fixtures::setBytes(*text, page));
    if (when != When::AtStart)
        QApplication::setPalette(wanted);
    if (when == When::AfterAChangeUncoloured)
        QVERIFY(fixtures::setBytes(
            *text, page + QByteArray("\r\n<p>").repeated(HtmlColouring::sizeLimit / 5)));
    QCOMPARE(text->isColoured(), when != When::AfterAChangeUncoloured);
    text->selectRange(3, 4);
    QApplication::processEvents();

    // The palette as the desktop's style completes it.
    const QPalette shown = QApplication::palette();
    QCOMPARE(shown.color(QPalette::Base), wanted.color(QPalette::Base));
    const QColor ink = shown.color(QPalette::Text);
    const QColor paper = shown.color(QPalette::Base);
    auto style = [&](int message, unsigned long number) {
        return componentColour(text->SendScintilla(message, number));
    };
    QCOMPARE(componentColour(text->SendScintilla(QsciScintillaBase::SCI_GETCARETFORE)), ink);
    QCOMPARE(style(QsciScintillaBase::SCI_STYLEGETFORE, 0), ink);
    QCOMPARE(style(QsciScintillaBase::SCI_STYLEGETBACK, 0), paper);
    QCOMPARE(style(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_DEFAULT), paper);
    if (text->isColoured()) {
        const QColor tag = style(QsciScintillaBase::SCI_STYLEGETFORE, QsciLexerHTML::Tag);
        QVERIFY2(contrast(tag, paper) >= 4.5, qPrintable(tag.name()));
        QCOMPARE(style(QsciScintillaBase::SCI_STYLEGETBACK, QsciLexerHTML::Tag), paper);
    }

    // The selected "word" as drawn.
    const auto x = [&](long position) {
        return int(text->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
    };
    const int top = int(text->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 3L));
    const int height = int(text->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    const QImage drawn = text->viewport()->grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    const QRect selected(QPoint(int(x(3) * ratio), int(top * ratio)),
                         QPoint(int(x(7) * ratio) - 1, int((top + height) * ratio) - 1));
    QCOMPARE(commonest(drawn, selected), shown.color(QPalette::Highlight));
    QCOMPARE(commonest(drawn, selected.translated(selected.width() * 2, 0)), paper);
}

void WidgetsTest::enterPressesTheFocusedPushButton_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QStringList>("buttons");
    // Every push button of each window, in the window's tab order.
    QTest::newRow("LINKTEXT") << Window::Hyperlink << QStringList{"LtextOK", "Command2"};
    QTest::newRow("LinkGraph") << Window::Graphic << QStringList{"LgraphOK", "CANCELBUT"};
    QTest::newRow("Anchor1") << Window::Anchor << QStringList{"Command1", "Command2"};
    QTest::newRow("AddressForm") << Window::Address << QStringList{"Command1", "Command2"};
    QTest::newRow("Numbered") << Window::Numbered
                              << QStringList{"SubmitOL", "AddOL", "Command3", "Command2"};
    QTest::newRow("Bulleted") << Window::Bulleted
                              << QStringList{"Command1", "Command2", "Command3", "Command4"};
    QTest::newRow("Descriptive") << Window::Descriptive
                                 << QStringList{"Command1", "Command2", "Command3", "Command4"};
    QTest::newRow("AboutFrm") << Window::About << QStringList{"Command1"};
    QTest::newRow("Help") << Window::Help << QStringList{"HelpClose"};
    QTest::newRow("Replace") << Window::Replace
                             << QStringList{"FindNext", "ReplaceOne", "ReplaceAll", "FindClose"};
    QTest::newRow("Check HTML") << Window::Check << QStringList{"CheckAgain", "CheckClose"};
    QTest::newRow("Go to Line") << Window::GoToLine << QStringList{"GoToLineOK", "GoToLineCancel"};
}

// Return and keypad Enter on a focused push button do what a click on it does, once;
// every push button of the window is in the table.
void WidgetsTest::enterPressesTheFocusedPushButton()
{
    QFETCH(Window, window);
    QFETCH(QStringList, buttons);
    {
        ButtonWindow all(window);
        QStringList names;
        for (const QPushButton *b : all.window->findChildren<QPushButton *>())
            names << b->objectName();
        QStringList listed = buttons;
        names.sort();
        listed.sort();
        QCOMPARE(names, listed);
    }
    enum class Press { Click, Return, KeypadEnter };
    for (const QString &name : std::as_const(buttons)) {
        QStringList outcomes[3];
        for (Press press : {Press::Click, Press::Return, Press::KeypadEnter}) {
            ButtonWindow w(window);
            QVERIFY(QTest::qWaitForWindowActive(w.window));
            auto *button = w.window->findChild<QPushButton *>(name);
            QVERIFY2(button && button->isVisible() && button->isEnabled(), qPrintable(name));
            button->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), button);
            QVERIFY(!button->isDefault() || window == Window::Replace ||
                    window == Window::GoToLine);
            const QStringList before = w.outcome();
            QSignalSpy clicked(button, &QPushButton::clicked);
            switch (press) {
            case Press::Click:
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            case Press::Return:
                QTest::keyClick(button, Qt::Key_Return);
                break;
            case Press::KeypadEnter:
                QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
                break;
            }
            QVERIFY2(clicked.size() == 1, qPrintable(name));
            outcomes[int(press)] = w.outcome();
            // Check Again shows the same findings once more; every other button changes
            // what the window or the document shows.
            if (name != QStringLiteral("CheckAgain"))
                QVERIFY2(outcomes[int(press)] != before, qPrintable(name));
        }
        QCOMPARE(outcomes[int(Press::Return)], outcomes[int(Press::Click)]);
        QCOMPARE(outcomes[int(Press::KeypadEnter)], outcomes[int(Press::Click)]);
    }
}

void WidgetsTest::enterInADialogsTextBoxPressesNothing_data()
{
    QTest::addColumn<Window>("window");
    QTest::newRow("LINKTEXT") << Window::Hyperlink;
    QTest::newRow("LinkGraph") << Window::Graphic;
    QTest::newRow("Anchor1") << Window::Anchor;
    QTest::newRow("AddressForm") << Window::Address;
    QTest::newRow("Numbered") << Window::Numbered;
    QTest::newRow("Bulleted") << Window::Bulleted;
    QTest::newRow("Descriptive") << Window::Descriptive;
}

// In a single-line box of a designed dialog Enter neither presses a button nor changes what
// shows, whichever button was focused before.
void WidgetsTest::enterInADialogsTextBoxPressesNothing()
{
    QFETCH(Window, window);
    ButtonWindow w(window);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    QList<QSignalSpy *> spies;
    for (QPushButton *b : w.window->findChildren<QPushButton *>())
        spies << new QSignalSpy(b, &QPushButton::clicked);
    for (QLineEdit *box : w.window->findChildren<QLineEdit *>()) {
        if (!box->isEnabled())
            continue;
        w.window->findChildren<QPushButton *>().first()->setFocus(Qt::TabFocusReason);
        box->setFocus(Qt::TabFocusReason);
        const QStringList before = w.outcome();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(w.outcome(), before);
    }
    for (QSignalSpy *spy : std::as_const(spies))
        QCOMPARE(spy->size(), 0);
    qDeleteAll(spies);
}

void WidgetsTest::closeButtonsSayThatEscClosesTheirWindow_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("button");
    QTest::newRow("Replace") << Window::Replace << QStringLiteral("FindClose");
    QTest::newRow("Check HTML") << Window::Check << QStringLiteral("CheckClose");
}

// The Close button keeps its caption and says, as its tooltip and to a screen reader, that
// Esc closes the window; and Esc does.
void WidgetsTest::closeButtonsSayThatEscClosesTheirWindow()
{
    QFETCH(Window, window);
    QFETCH(QString, button);
    ButtonWindow w(window);
    QVERIFY(QTest::qWaitForWindowActive(w.window));
    auto *close = w.window->findChild<QPushButton *>(button);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QCOMPARE(close->toolTip(), QStringLiteral("Close this window (Esc)"));
    QCOMPARE(close->accessibleDescription(), QStringLiteral("Esc closes this window too."));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!w.window->isVisible());
}

// The toolkit splits a large fill across its thread pool and waits for every piece. Where
// the system starts no further thread (the user's process limit reached), a piece that
// needs a new thread is lost and the window would freeze in its next paint; the threads
// made at start (see TAPESTREL_TEST_MAIN) carry the pieces.
void WidgetsTest::paintsWhereNoThreadCanStart()
{
    SKIP_UNDER_LEAK_CHECKER();
    RUN_AS_NOBODY_WHEN_ROOT();
    // A half-transparent colour over a picture larger than a screen: blended, in pieces.
    const QColor over(20, 40, 200, 128);
    const auto paint = [&over] {
        QImage image(2400, 1600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(over);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(image.rect().adjusted(10, 10, -10, -10));
        painter.fillRect(QRect(0, 0, 2400, 400), over);
        painter.end();
        return image;
    };
    // No new thread from here on; the hard limit stays, so the soft one can come back.
    struct rlimit before {};
    QCOMPARE(::getrlimit(RLIMIT_NPROC, &before), 0);
    const struct rlimit none = {0, before.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
    // A freeze ends the test here rather than at the test runner's time limit.
    ::alarm(60);
    const QImage painted = paint();
    ::alarm(0);
    QCOMPARE(::setrlimit(RLIMIT_NPROC, &before), 0);
    const QImage expected = paint();
    QCOMPARE(painted.pixel(1200, 800), expected.pixel(1200, 800));
    QCOMPARE(painted.pixel(1200, 200), expected.pixel(1200, 200));
    QVERIFY(painted == expected);
}

TAPESTREL_TEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
