// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/mainwindow.h"

#include "buffer/documentbuffer.h"
#include "buffer/editoraids.h"
#include "commands/editcommands.h"
#include "document/documentfiles.h"
#include "document/editorsettings.h"
#include "main/commandtable.h"
#include "main/filedrop.h"
#include "main/mainlayout.h"
#include "main/textmenu.h"
#include "platform/platform.h"
#include "version.h"
#include "widgets/accessiblenames.h"
#include "widgets/textfit.h"
#include "widgets/twips.h"
#include "widgets/widgets3d.h"
#include "widgets/windowfont.h"
#include "widgets/windowframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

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
            const QMargins frame = windowframe::margins(m_window);
            if (!frame.isNull()) {
                m_window->resize(m_outer.size().shrunkBy(frame));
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
    // Before any box of any window is made, so that each gets its reader interface.
    accessiblenames::installReaderInterfaces();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("HTML Tapestrel " TAPESTREL_VERSION));
    setWindowIcon(picture("tapestrel"));
    paintGrey(this);

    buildControls();
    m_files = new DocumentFiles(this, m_text, platform);
    buildCommands();
    m_aids = new EditorAids(m_text);
    for (int i = 0; i < EditorAids::count; ++i) {
        const auto aid = static_cast<Aid>(i);
        m_aids->setOn(aid, editorsettings::flag(EditorAids::key(aid)));
    }
    textmenu::install(this, *m_text, platform);
    new FileDrop(this, m_text->viewport(),
                 [this](const QString &path) { m_files->openPath(path); });

    const QSize screen = platform.screenSizeTwips();
    applyLayout(screen.width(), screen.height());
    // The last step of the load: the caption of an untitled document.
    m_files->setCurrentFile(DocumentFiles::untitled());
    m_text->setFocus(Qt::OtherFocusReason);
}

void MainWindow::buildControls()
{
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    m_surface->setMouseTracking(true);
    m_surface->installEventFilter(this);
    paintGrey(m_surface);
    setCentralWidget(m_surface);

    m_text = new DocumentBuffer(m_surface);
    m_text->setPlatform(&m_platform);
    connect(m_text, &DocumentBuffer::pointerMoved, this, [this] {
        setHint(QString());
        m_text->setFocus(Qt::MouseFocusReason);
    });

    auto *panel = new Panel3D(QStringLiteral("Panel3D1"), m_surface);
    connect(panel, &Panel3D::pointerMoved, this, [this] { setHint(QString()); });

    // The buttons of the row from left to right, then those of the panel from top to
    // bottom.
    std::vector<const CommandButton *> buttons;
    for (const Command &command : commandTable())
        if (command.button.name)
            buttons.push_back(&command.button);
    std::stable_sort(buttons.begin(), buttons.end(), [](const auto *a, const auto *b) {
        return std::pair(a->place.strip, a->place.offset) <
               std::pair(b->place.strip, b->place.offset);
    });
    std::map<int, QWidget *> tabOrder;
    for (const CommandButton *entry : buttons) {
        const bool inPanel = entry->place.strip == ButtonStrip::Panel;
        auto *b = new PictureButton(QString::fromLatin1(entry->name),
                                    inPanel ? static_cast<QWidget *>(panel) : m_surface);
        b->setPicture(picture(entry->picture), entry->pictureSize);
        const QString hint = QString::fromLatin1(entry->hint);
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        if (inPanel)
            connect(b, &PictureButton::pointerMoved, this, [this, hint] { setHint(hint); });
        tabOrder[entry->tabIndex] = b;
    }

    m_hint = new QLabel(m_surface);
    m_hint->setObjectName(QStringLiteral("Label1"));
    setHint(QString());
    paintGrey(m_hint);
    // Moving over the label leaves the hint as it is.
    m_hint->setMouseTracking(true);
    m_hint->installEventFilter(this);

    const struct {
        const char *name;
        bool dark;
    } lines[] = {{"Line1", true}, {"Line2", true},  {"Line3", false}, {"Line4", false},
                 {"Line5", true}, {"Line6", false}, {"Line7", false}, {"Line8", true}};
    for (const auto &line : lines)
        new DrawnLine(QString::fromLatin1(line.name),
                      line.dark ? colours::darkGrey() : colours::white(), m_surface);

    QWidget *previous = m_text;
    for (const auto &[index, next] : tabOrder) {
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

void MainWindow::setHint(const QString &hint)
{
    m_hint->setText(hint);
    // The label is narrow; a long hint gets a smaller face rather than losing its end.
    QFont hintFont = windowfont::face();
    hintFont.setBold(false);
    textfit::fitLabel(m_hint, hintFont);
}

void MainWindow::buildCommands()
{
    menuBar()->setObjectName(QStringLiteral("menuBar"));
    // The menus of the menu bar stand in the menu table's order; a submenu is added to its
    // parent where its first command goes in.
    QHash<QString, QString> menuCaptions;
    for (const MenuInfo &menu : menuTable())
        menuCaptions.insert(QString::fromLatin1(menu.path), QString::fromUtf8(menu.caption));
    QHash<QString, QMenu *> menus;
    std::function<QMenu *(const QString &)> menuAt = [&](const QString &path) {
        if (QMenu *known = menus.value(path))
            return known;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString caption = menuCaptions.value(path);
        QMenu *m =
            slash < 0 ? menuBar()->addMenu(caption) : menuAt(path.left(slash))->addMenu(caption);
        const QString name = path.mid(slash + 1);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        menus.insert(path, m);
        return m;
    };
    for (const MenuInfo &menu : menuTable())
        if (!QString::fromLatin1(menu.path).contains(QLatin1Char('/')))
            menuAt(QString::fromLatin1(menu.path));

    for (const Command &command : commandTable()) {
        if (!command.run)
            continue;
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(command.name));
        a->setText(command.caption       ? QString::fromUtf8(command.caption)
                   : command.button.hint ? QString::fromLatin1(command.button.hint)
                                         : QString::fromUtf8(command.context.caption));
        if (command.shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(command.shortcut)));
        a->setShortcutContext(Qt::WindowShortcut);
        const Command *row = &command;
        connect(a, &QAction::triggered, this, [this, row] {
            row->run(*this);
            if (row->focus == FocusAfter::TextBox)
                m_text->setFocus(Qt::OtherFocusReason);
        });
        if (command.menu)
            menuAt(QString::fromLatin1(command.menu))->addAction(a);
        else if (command.shortcut)
            addAction(a); // so that its shortcut works without a menu item
        if (command.button.name)
            connect(findChild<PictureButton *>(QString::fromLatin1(command.button.name)),
                    &QPushButton::clicked, a, &QAction::trigger);
        // The text box's own keys for it (Shift+Del, Ctrl+Ins, ...) trigger it as well.
        if (command.textKeys)
            connect(m_text, command.textKeys, a, &QAction::trigger);
        m_actions.insert(row, a);
    }
    // An action of the text box that ran out of memory says so.
    connect(m_text, &DocumentBuffer::memoryRanOut, this,
            [this] { commands::outOfMemory(m_platform, this); });
    connect(m_text, &DocumentBuffer::pasteRefused, this,
            [this] { commands::linesTooLongToPaste(m_platform, this); });
}

void MainWindow::setAid(Aid aid, bool on)
{
    m_aids->setOn(aid, on);
    editorsettings::setFlag(EditorAids::key(aid), m_aids->isOn(aid));
}

void MainWindow::confirmAndExit()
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
        return watched == m_hint || watched == m_surface ? (e->accept(), true)
                                                         : QMainWindow::eventFilter(watched, e);
    }
    return QMainWindow::eventFilter(watched, e);
}
