// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/mainwindow.h"

#include "about/aboutbox.h"
#include "buffer/documentbuffer.h"
#include "commands/editcommands.h"
#include "dialogs/addressdialog.h"
#include "dialogs/anchordialog.h"
#include "dialogs/graphicdialog.h"
#include "dialogs/hyperlinkdialog.h"
#include "document/documentfiles.h"
#include "lists/bulletedlistdialog.h"
#include "lists/descriptivelistdialog.h"
#include "lists/numberedlistdialog.h"
#include "main/filedrop.h"
#include "main/mainlayout.h"
#include "main/textmenu.h"
#include "platform/platform.h"
#include "widgets/twips.h"
#include "widgets/widgets3d.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>

#include <functional>

namespace {

struct ButtonInfo {
    const char *name;
    const char *picture; // file under :/icons
    const char *command; // tooltip and accessible name
    int pictureWidth;
    int pictureHeight;
};

// The button row from left to right, then the panel buttons from top to bottom.
const ButtonInfo rowButtons[] = {
    {"Command3D22", "new", "New", 24, 22},
    {"Command3D23", "open", "Open", 24, 22},
    {"Command3D25", "saveas", "Save As", 24, 22},
    {"Command3D24", "print", "Print", 24, 22},
    {"Command3D12", "copy", "Copy", 24, 22},
    {"Command3D13", "cut", "Cut", 24, 22},
    {"Command3D14", "paste", "Paste", 24, 22},
    {"Command3D9", "bold", "Bold", 24, 22},
    {"Command3D10", "italic", "Italic", 24, 22},
    {"Command3D11", "underline", "Underline", 24, 22},
    {"Command3D1", "h1", "Heading 1", 31, 26},
    {"Command3D2", "h2", "Heading 2", 31, 26},
    {"Command3D3", "h3", "Heading 3", 31, 26},
    {"Command3D4", "h4", "Heading 4", 31, 26},
    {"Command3D5", "h5", "Heading 5", 31, 26},
    {"Command3D6", "h6", "Heading 6", 31, 26},
    {"Command3D7", "h7", "Heading 7", 31, 26},
    {"Command3D8", "paragraph", "Paragraph Break", 31, 26},
    {"Command3D15", "rule", "Horizontal Rule", 37, 31},
};

struct PanelInfo {
    ButtonInfo button;
    const char *hint;
};

const PanelInfo panelButtons[] = {
    {{"Command3D16", "hyperlink", "HyperText", 32, 32}, "HyperText"},
    {{"Command3D17", "graphics", "Graphics", 32, 32}, "Graphics"},
    {{"Command3D18", "anchor", "Anchor", 32, 32}, "Anchor"},
    {{"Command3D21", "address", "Insert Address", 32, 32}, "Insert Address"},
    {{"Command3D26", "bulleted", "Bulleted List", 32, 32}, "Bulleted List"},
    {{"Command3D28", "numbered", "Numbered List", 32, 32}, "Numbered List"},
    {{"Command3D27", "descriptive", "Descriptive List", 32, 32}, "Descriptive List"},
    {{"Command3D19", "help", "Help", 32, 32}, "Help"},
};

// The tab order after Text1.
const char *const tabOrder[] = {
    "Command3D1",  "Command3D2",  "Command3D3",  "Command3D4",  "Command3D5",  "Command3D6",
    "Command3D7",  "Command3D8",  "Command3D9",  "Command3D10", "Command3D11", "Command3D12",
    "Command3D13", "Command3D14", "Command3D15", "Command3D16", "Command3D22", "Command3D23",
    "Command3D24", "Command3D25", "Command3D17", "Command3D18", "Command3D21", "Command3D26",
    "Command3D28", "Command3D27", "Command3D19"};

QIcon picture(const char *file)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file)));
}

// The layout gives the window's outer rectangle, title bar and borders included, but a
// window's size is that of its inside. Once the window manager has framed the window and
// the frame's size is known, this shrinks the window by the frame, once, so the whole
// window with its frame covers the rectangle. Without a frame nothing changes.
class FrameFit : public QObject {
public:
    FrameFit(QWidget *window, const QRect &outer)
        : QObject(window), m_window(window), m_outer(outer)
    {
        setObjectName(QStringLiteral("frameFit"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_window && m_window->isVisible() &&
            (e->type() == QEvent::Expose || e->type() == QEvent::Move ||
             e->type() == QEvent::WindowActivate)) {
            const QRect frame = m_window->frameGeometry();
            const QRect inside = m_window->geometry();
            if (frame != inside) {
                const QSize margins = frame.size() - inside.size();
                m_window->resize(m_outer.size() - margins);
                m_window->move(m_outer.topLeft());
                deleteLater();
                m_window->removeEventFilter(this);
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QWidget *m_window;
    QRect m_outer;
};

} // namespace

MainWindow::MainWindow(Platform &platform, QWidget *parent)
    : QMainWindow(parent), m_platform(platform)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("HTML Tapestrel 2.0"));
    setWindowIcon(picture("tapestrel"));
    paintGrey(this);

    buildControls();
    m_files = new DocumentFiles(this, m_text1, platform);
    buildMenus();
    bindButtons();
    textmenu::install(this, *m_text1, platform);
    new FileDrop(this, m_text1->viewport(),
                 [this](const QString &path) { m_files->openPath(path); });

    const QSize screen = platform.screenSizeTwips();
    applyLayout(screen.width(), screen.height());
    // The last step of the load: the caption of an untitled document.
    m_files->showName(DocumentFiles::untitled());
    m_text1->setFocus(Qt::OtherFocusReason);
}

void MainWindow::buildControls()
{
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    m_surface->setMouseTracking(true);
    m_surface->installEventFilter(this);
    paintGrey(m_surface);
    setCentralWidget(m_surface);

    m_text1 = new DocumentBuffer(m_surface);
    connect(m_text1, &DocumentBuffer::pointerMoved, this, [this] {
        setHint(QString());
        m_text1->setFocus(Qt::MouseFocusReason);
    });

    for (const ButtonInfo &entry : rowButtons) {
        auto *b = new PictureButton(QString::fromLatin1(entry.name), m_surface);
        b->setPicture(picture(entry.picture), QSize(entry.pictureWidth, entry.pictureHeight));
        b->setToolTip(QString::fromLatin1(entry.command));
        b->setAccessibleName(QString::fromLatin1(entry.command));
    }

    m_panel = new Panel3D(QStringLiteral("Panel3D1"), m_surface);
    connect(m_panel, &Panel3D::pointerMoved, this, [this] { setHint(QString()); });
    for (const PanelInfo &entry : panelButtons) {
        auto *b = new PictureButton(QString::fromLatin1(entry.button.name), m_panel);
        b->setPicture(picture(entry.button.picture),
                      QSize(entry.button.pictureWidth, entry.button.pictureHeight));
        b->setToolTip(QString::fromLatin1(entry.button.command));
        b->setAccessibleName(QString::fromLatin1(entry.button.command));
        const QString hint = QString::fromLatin1(entry.hint);
        connect(b, &PictureButton::pointerMoved, this, [this, hint] { setHint(hint); });
    }

    m_label1 = new QLabel(m_surface);
    m_label1->setObjectName(QStringLiteral("Label1"));
    QFont hintFont(QStringLiteral("MS Sans Serif"));
    hintFont.setPointSizeF(8.25);
    hintFont.setBold(false);
    m_label1->setFont(hintFont);
    paintGrey(m_label1);
    // Moving over the label leaves the hint as it is.
    m_label1->setMouseTracking(true);
    m_label1->installEventFilter(this);

    const struct {
        const char *name;
        bool dark;
    } lines[] = {{"Line1", true}, {"Line2", true},  {"Line3", false}, {"Line4", false},
                 {"Line5", true}, {"Line6", false}, {"Line7", false}, {"Line8", true}};
    for (const auto &line : lines)
        new DrawnLine(QString::fromLatin1(line.name),
                      line.dark ? colours::darkGrey() : colours::white(), m_surface);

    QWidget *previous = m_text1;
    for (const char *name : tabOrder) {
        QWidget *next = button(QString::fromLatin1(name));
        setTabOrder(previous, next);
        previous = next;
    }
}

void MainWindow::applyLayout(double W, double H)
{
    const MainLayout layout = computeLayout(W, H);
    const QRect outer(twips::toPixels(layout.window.left()), twips::toPixels(layout.window.top()),
                      twips::toPixels(layout.window.width()),
                      twips::toPixels(layout.window.height()));
    move(outer.topLeft());
    resize(outer.size());
    // Made to fit its frame as well once it has one; a later layout replaces an earlier one.
    delete findChild<QObject *>(QStringLiteral("frameFit"), Qt::FindDirectChildrenOnly);
    new FrameFit(this, outer);
    for (auto it = layout.controls.cbegin(); it != layout.controls.cend(); ++it) {
        QWidget *w = findChild<QWidget *>(it.key());
        if (w)
            placeTwips(w, it.value().left(), it.value().top(), it.value().width(),
                       it.value().height());
    }
    for (auto it = layout.lines.cbegin(); it != layout.lines.cend(); ++it) {
        auto *line = findChild<DrawnLine *>(it.key());
        const QLineF &l = it.value();
        line->setEnds(l.x1(), l.y1(), l.x2(), l.y2());
        line->raise();
    }
}

PictureButton *MainWindow::button(const QString &name) const
{
    return findChild<PictureButton *>(name);
}

void MainWindow::setHint(const QString &hint)
{
    m_label1->setText(hint);
}

template <class Window> void MainWindow::showDialog()
{
    Window window(m_text1, m_platform, this);
    window.exec();
}

void MainWindow::buildMenus()
{
    DocumentBuffer &text = *m_text1;
    Platform &platform = m_platform;
    DocumentFiles *files = m_files;

    auto menu = [this](QMenu *parent, const char *name, const QString &caption) {
        QMenu *m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [this](QMenu *parent, const char *name, const QString &caption,
                       std::function<void()> command, const QKeySequence &shortcut = {}) {
        QAction *a = parent->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [command] { command(); });
        return a;
    };

    menuBar()->setObjectName(QStringLiteral("menuBar"));

    QMenu *file = menu(nullptr, "File", QStringLiteral("&File"));
    item(file, "New", QStringLiteral("&New"), [files] { files->newDocument(); });
    item(file, "Open", QStringLiteral("&Open..."), [files] { files->open(); });
    item(file, "SaveAs", QStringLiteral("Save &As..."), [files] { files->saveAsMenu(); });
    item(file, "MnuFileClose", QStringLiteral("&Close"), [files] { files->close(); });
    item(file, "Exit", QStringLiteral("E&xit"), [this] { exitCommand(); });

    QMenu *edit = menu(nullptr, "Edit", QStringLiteral("&Edit"));
    item(
        edit, "Cut", QStringLiteral("&Cut"), [&text, &platform] { commands::cut(text, platform); },
        QKeySequence(Qt::CTRL | Qt::Key_X));
    item(
        edit, "Copy", QStringLiteral("C&opy"),
        [&text, &platform] { commands::copy(text, platform); }, QKeySequence(Qt::CTRL | Qt::Key_C));
    item(
        edit, "Paste", QStringLiteral("&Paste"),
        [&text, &platform] { commands::paste(text, platform); },
        QKeySequence(Qt::CTRL | Qt::Key_V));
    QMenu *font = menu(edit, "Font", QStringLiteral("&Font"));
    item(font, "EFont", QStringLiteral("&Enlarge Font"), [&text] { commands::enlargeFont(text); });
    item(font, "Rfont", QStringLiteral("&Reduce Font"), [&text] { commands::reduceFont(text); });

    QMenu *insert = menu(nullptr, "Insert", QStringLiteral("&Insert"));
    item(insert, "Title", QStringLiteral("&Title"),
         [&text] { commands::tagWrap(text, "<TITLE>", "</TITLE>"); });
    item(insert, "Anchor", QStringLiteral("&Anchor"), [this] { showDialog<AnchorDialog>(); });
    item(insert, "LText", QStringLiteral("&HyperText"), [this] { showDialog<HyperlinkDialog>(); });
    item(insert, "Graphics", QStringLiteral("&Graphics"), [this] { showDialog<GraphicDialog>(); });
    QMenu *list = menu(insert, "List", QStringLiteral("Li&st"));
    item(list, "Bulletlist", QStringLiteral("&Bulleted"),
         [this] { showDialog<BulletedListDialog>(); });
    item(list, "Numlist", QStringLiteral("&Numbered"),
         [this] { showDialog<NumberedListDialog>(); });
    item(list, "Descrlist", QStringLiteral("&Descriptive"),
         [this] { showDialog<DescriptiveListDialog>(); });
    item(insert, "Address", QStringLiteral("A&ddress"), [this] { showDialog<AddressDialog>(); });
    item(insert, "CR", QStringLiteral("&Carriage Return <P>"),
         [&text] { commands::insertFixed(text, "<P>\r\n", false); });
    item(insert, "HR", QStringLiteral("Horiz. &Rule <HR>"),
         [&text] { commands::insertFixed(text, "<HR>\r\n", false); });
    QMenu *special = menu(insert, "SpeChars", QStringLiteral("S&pecial Characters"));
    item(special, "LT", QStringLiteral("<"),
         [&text] { commands::insertFixed(text, "&lt;", true); });
    item(special, "GT", QStringLiteral(">"),
         [&text] { commands::insertFixed(text, "&gt;", true); });
    item(special, "Ampersand", QStringLiteral("Ampersand"),
         [&text] { commands::insertFixed(text, "&amp;", true); });
    item(special, "Umlaut", QString(QChar(0x00F6)),
         [&text] { commands::insertFixed(text, "&ouml;", true); });
    item(special, "ntilde", QString(QChar(0x00F1)),
         [&text] { commands::insertFixed(text, "&ntilde;", true); });

    QMenu *about = menu(nullptr, "About", QStringLiteral("&About"));
    item(about, "Help", QStringLiteral("&Help"), [this] { HelpWindow::showFor(this); });
    item(about, "Copyrite", QStringLiteral("&About"), [this] { showDialog<AboutBox>(); });
}

void MainWindow::bindButtons()
{
    DocumentBuffer &text = *m_text1;
    Platform &platform = m_platform;
    DocumentFiles *files = m_files;
    auto bind = [this](const char *name, std::function<void()> command) {
        connect(button(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [command] { command(); });
    };

    bind("Command3D22", [files] { files->newDocument(); });
    bind("Command3D23", [files] { files->open(); });
    bind("Command3D25", [files] { files->saveAsToolbar(); });
    bind("Command3D24", [files] { files->print(); });
    bind("Command3D12", [&text, &platform] { commands::copy(text, platform); });
    bind("Command3D13", [&text, &platform] { commands::cut(text, platform); });
    bind("Command3D14", [&text, &platform] { commands::paste(text, platform); });
    bind("Command3D9", [&text] { commands::tagWrap(text, "<B>", "</B>"); });
    bind("Command3D10", [&text] { commands::tagWrap(text, "<I>", "</I>"); });
    bind("Command3D11", [&text] { commands::tagWrap(text, "<U>", "</U>"); });
    static const char *const headings[] = {"Command3D1", "Command3D2", "Command3D3", "Command3D4",
                                           "Command3D5", "Command3D6", "Command3D7"};
    for (int n = 1; n <= 7; ++n) {
        const QByteArray open = "<H" + QByteArray::number(n) + ">";
        const QByteArray close = "</H" + QByteArray::number(n) + ">";
        bind(headings[n - 1], [&text, open, close] { commands::tagWrap(text, open, close); });
    }
    bind("Command3D8", [&text] { commands::insertFixed(text, "<P>\r\n", true); });
    bind("Command3D15", [&text] { commands::insertFixed(text, "<HR>\r\n", true); });

    bind("Command3D16", [this] { showDialog<HyperlinkDialog>(); });
    bind("Command3D17", [this] { showDialog<GraphicDialog>(); });
    bind("Command3D18", [this] { showDialog<AnchorDialog>(); });
    bind("Command3D21", [this] { showDialog<AddressDialog>(); });
    bind("Command3D26", [this] { showDialog<BulletedListDialog>(); });
    bind("Command3D28", [this] { showDialog<NumberedListDialog>(); });
    bind("Command3D27", [this] { showDialog<DescriptiveListDialog>(); });
    // Command3D19 only shows its hint; a click does nothing.

    // The text box's own cut, copy and paste keys run the same commands.
    connect(m_text1, &DocumentBuffer::cutRequested, this,
            [&text, &platform] { commands::cut(text, platform); });
    connect(m_text1, &DocumentBuffer::copyRequested, this,
            [&text, &platform] { commands::copy(text, platform); });
    connect(m_text1, &DocumentBuffer::pasteRequested, this,
            [&text, &platform] { commands::paste(text, platform); });
}

void MainWindow::exitCommand()
{
    if (!m_files->confirmExit())
        return;
    m_exitConfirmed = true;
    close();
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // Closing by the frame asks the same question as Exit; Exit does not ask twice.
    if (!m_exitConfirmed && !m_files->confirmExit()) {
        e->ignore();
        return;
    }
    m_exitConfirmed = true;
    e->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseMove) {
        if (watched == m_surface)
            setHint(QString());
        // Over the hint label itself nothing changes.
        return watched == m_label1 || watched == m_surface ? (e->accept(), true)
                                                           : QMainWindow::eventFilter(watched, e);
    }
    return QMainWindow::eventFilter(watched, e);
}
