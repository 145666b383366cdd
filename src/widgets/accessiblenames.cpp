// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/accessiblenames.h"

#include "widgets/textunits.h"
#include "widgets/wholetextaccessible.h"
#include "widgets/widgets3d.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace {

// The object name of the heading panel a box is named after, kept on the box.
constexpr char headingProperty[] = "accessibleHeading";
// The object name of the frame an option is read in, kept on the option, and the object
// names of the options a frame holds, in order, kept on the frame.
constexpr char groupProperty[] = "accessibleGroup";
constexpr char optionsProperty[] = "accessibleOptions";
// On a status line: that it speaks its outcomes, the text it last showed through announce
// and what a reader was told of it.
constexpr char statusProperty[] = "accessibleStatus";
constexpr char shownProperty[] = "accessibleShown";
constexpr char spokenProperty[] = "accessibleSpoken";

// A caption as it is read: without the '&' that marks its access key ("&&" is one '&').
QString withoutAccessKey(const QString &caption)
{
    QString read;
    read.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && ++i == caption.size())
            break;
        read += caption.at(i);
    }
    return read;
}

// The options a frame holds for a reader; they stand beside it in its window.
QList<QAbstractButton *> heldOptions(const QWidget *frame)
{
    QList<QAbstractButton *> options;
    const QWidget *window = frame->parentWidget();
    if (!window)
        return options;
    for (const QString &name : frame->property(optionsProperty).toStringList()) {
        if (auto *option = window->findChild<QAbstractButton *>(name, Qt::FindDirectChildrenOnly))
            options.append(option);
    }
    return options;
}

// The frame an option is read in; none for an option read on its own.
QGroupBox *frameOf(const QWidget *option)
{
    const QString name = option->property(groupProperty).toString();
    if (name.isEmpty() || !option->parentWidget())
        return nullptr;
    return option->parentWidget()->findChild<QGroupBox *>(name, Qt::FindDirectChildrenOnly);
}

bool holdsGroupedOptions(const QWidget *window)
{
    const auto children = window->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(),
                       [](const QAbstractButton *b) { return frameOf(b) != nullptr; });
}

// A drawn line as a reader sees it: a separator that is never shown, so it is passed by.
class DrawnLineAccessible : public QAccessibleWidget {
public:
    explicit DrawnLineAccessible(QWidget *line) : QAccessibleWidget(line, QAccessible::Separator) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
};

// A viewport forwards its focus to its scroll area and so would claim the area's focus as
// its own.
class ViewportAccessible : public QAccessibleWidget {
public:
    explicit ViewportAccessible(QWidget *viewport)
        : QAccessibleWidget(viewport, QAccessible::Client)
    {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = false;
        state.focused = false;
        return state;
    }
};

// Every one-line box of the program. Qt's own interface of a line edit answers the queries a
// reader makes at the end of the text with its last character cut off ("cat" is read "ca",
// "1" is read as nothing), and finds the labels that label a box only beside it, not inside
// a heading panel. This one reads the whole text in every unit, is labelled by its buddy
// label as any widget is, and a box under a heading panel is also labelled by the heading's
// caption.
class BoxAccessible : public WholeTextAccessible, public QAccessibleEditableTextInterface {
public:
    explicit BoxAccessible(QLineEdit *box) : WholeTextAccessible(box, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return WholeTextAccessible::interface_cast(type);
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value || box()->isReadOnly()) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        box()->setText(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !box()->isReadOnly();
        state.readOnly = box()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> related;
        // A heading without a caption (one that shows only in another mode) labels nothing.
        if (match & QAccessible::Label) {
            if (QLabel *caption = headingCaption(); caption && !caption->text().isEmpty())
                related.append(
                    {QAccessible::queryAccessibleInterface(caption), QAccessible::Label});
        }
        related += QAccessibleWidget::relations(match);
        return related;
    }

    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(clamped(position)); }

    QRect characterRect(int offset) const override
    {
        const QString all = shown();
        if (offset < 0 || offset >= all.size())
            return QRect();
        // The caret is the one place the box tells where text stands (in a rectangle
        // wider than the caret, centred on it); the character lies as far from it as the
        // text between them is wide.
        const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(box()->font());
        const int cursor = std::clamp(box()->cursorPosition(), 0, int(all.size()));
        const int x = caret.left() + caret.width() / 2 +
                      metrics.horizontalAdvance(all.left(offset)) -
                      metrics.horizontalAdvance(all.left(cursor));
        const QRect local(x, caret.top(), metrics.horizontalAdvance(all.mid(offset, 1)),
                          caret.height());
        return QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = box()->mapFromGlobal(point);
        if (!box()->rect().contains(local))
            return -1;
        return box()->cursorPositionAt(local);
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The box scrolls to keep its caret in view: the end first, then the start.
        box()->setCursorPosition(clamped(endIndex));
        box()->setCursorPosition(clamped(startIndex));
    }

    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (box()->isReadOnly() || startOffset < 0 || endOffset < startOffset)
            return;
        // Through the selection, so that the box's undo and its limits hold.
        const int start = clamped(startOffset);
        box()->setSelection(start, clamped(endOffset) - start);
        box()->insert(text);
    }

private:
    QLineEdit *box() const { return static_cast<QLineEdit *>(widget()); }
    // What the box shows a reader: its text, or nothing where it hides what is typed.
    QString shown() const
    {
        return box()->echoMode() == QLineEdit::Normal ? box()->text() : QString();
    }
    QString wholeText() const override { return shown(); }
    textunits::Span selectedSpan() const override
    {
        if (!box()->hasSelectedText())
            return {};
        return {box()->selectionStart(), box()->selectionEnd()};
    }
    void select(int anchor, int caret) override { box()->setSelection(anchor, caret - anchor); }
    void deselect() override { box()->deselect(); }
    QLabel *headingCaption() const
    {
        const QString name = box()->property(headingProperty).toString();
        if (name.isEmpty() || !box()->parentWidget())
            return nullptr;
        const auto *heading =
            box()->parentWidget()->findChild<Panel3D *>(name, Qt::FindDirectChildrenOnly);
        return heading ? heading->captionLabel() : nullptr;
    }
};

// An option read in the frame it lies over: the frame is its parent and labels it, so a
// reader names the group ("Align") as the focus comes to it and the option by its own
// caption ("Top"). Otherwise what Qt tells of an option button.
class GroupedOptionAccessible : public QAccessibleWidget {
public:
    explicit GroupedOptionAccessible(QAbstractButton *option)
        : QAccessibleWidget(option, QAccessible::RadioButton)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && option()->accessibleName().isEmpty())
            return withoutAccessKey(option()->text());
        if (t == QAccessible::Accelerator)
            return QKeySequence::mnemonic(option()->text()).toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = option()->isChecked();
        state.pressed = option()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (option()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override
    {
        // Chosen as a click chooses it, so the window answers as it does to a click.
        if (actionName == toggleAction()) {
            if (option()->isEnabled())
                option()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

    QAccessibleInterface *parent() const override
    {
        if (QGroupBox *frame = frameOf(option()))
            return QAccessible::queryAccessibleInterface(frame);
        return QAccessibleWidget::parent();
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> related;
        if (QGroupBox *frame = frameOf(option());
            frame && (match & QAccessible::Label) && !frame->title().isEmpty())
            related.append({QAccessible::queryAccessibleInterface(frame), QAccessible::Label});
        return related + QAccessibleWidget::relations(match);
    }

private:
    QAbstractButton *option() const { return static_cast<QAbstractButton *>(widget()); }
};

// A frame that holds options lying over it: a named group whose first children are those
// options, then its own controls; it labels the options.
class GroupFrameAccessible : public QAccessibleWidget {
public:
    explicit GroupFrameAccessible(QGroupBox *frame)
        : QAccessibleWidget(frame, QAccessible::Grouping)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && frame()->accessibleName().isEmpty())
            return withoutAccessKey(frame()->title());
        return QAccessibleWidget::text(t);
    }

    int childCount() const override
    {
        return int(heldOptions(frame()).size()) + QAccessibleWidget::childCount();
    }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAbstractButton *> options = heldOptions(frame());
        if (index < 0)
            return nullptr;
        if (index < options.size())
            return QAccessible::queryAccessibleInterface(options.at(index));
        return QAccessibleWidget::child(index - int(options.size()));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        const QList<QAbstractButton *> options = heldOptions(frame());
        const int held = int(options.indexOf(qobject_cast<QAbstractButton *>(child->object())));
        if (held >= 0)
            return held;
        const int own = QAccessibleWidget::indexOfChild(child);
        return own < 0 ? -1 : own + int(options.size());
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> related;
        if ((match & QAccessible::Labelled) && !frame()->title().isEmpty()) {
            for (QAbstractButton *option : heldOptions(frame()))
                related.append(
                    {QAccessible::queryAccessibleInterface(option), QAccessible::Labelled});
        }
        return related + QAccessibleWidget::relations(match);
    }

private:
    QGroupBox *frame() const { return static_cast<QGroupBox *>(widget()); }
};

// A dialog whose options are read in their frames: its children without those options.
class GroupingDialogAccessible : public QAccessibleWidget {
public:
    explicit GroupingDialogAccessible(QWidget *dialog)
        : QAccessibleWidget(dialog, QAccessible::Dialog)
    {}

    int childCount() const override { return int(ownChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAccessibleInterface *> children = ownChildren();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(ownChildren().indexOf(child)) : -1;
    }

private:
    QList<QAccessibleInterface *> ownChildren() const
    {
        QList<QAccessibleInterface *> children;
        const int count = QAccessibleWidget::childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface *child = QAccessibleWidget::child(i);
            auto *option = child ? qobject_cast<QWidget *>(child->object()) : nullptr;
            if (child && !(option && frameOf(option)))
                children.append(child);
        }
        return children;
    }
};

// The menu that shows an item; none for an action shown in no menu or on the menu bar.
// A status line: named by what it said last, as long as it still shows that; otherwise
// (a long search's progress) by what it shows.
// It is a notification, which readers speak as it shows (announce tells it shows again with
// each outcome; readers skip the name changes of an object that does not have the focus).
// While it says nothing it shows nothing to read, so the window's opening is not told an
// empty notification.
class StatusLineAccessible : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::Notification)
    {}
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const auto *label = static_cast<const QLabel *>(widget());
        if (label->text() == label->property(shownProperty).toString())
            return label->property(spokenProperty).toString();
        return label->text();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (text(QAccessible::Name).isEmpty()) {
            state.invisible = true;
            state.disabled = true;
        }
        return state;
    }
};

QMenu *menuOf(const QAction *item)
{
    for (QObject *shown : item->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(shown))
            return menu;
    }
    return nullptr;
}

// An item of a menu that opens a submenu (Font, List, Special Characters): read as an item
// that expands, expanded while its submenu shows, with a popup, whose one child is the
// submenu. Qt tells of it as of an item that runs a command, so a reader cannot tell that
// it opens more. Otherwise what Qt tells of a menu item. (The menus of the menu bar stay as
// Qt tells them.)
class SubmenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SubmenuItemAccessible(QAction *item, QMenu *menu) : m_item(item), m_menu(menu) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    bool isValid() const override { return m_item && m_menu; }
    QObject *object() const override { return m_item; }
    QWindow *window() const override
    {
        if (!m_menu)
            return nullptr;
        if (QWindow *own = m_menu->windowHandle())
            return own;
        const QWidget *native = m_menu->nativeParentWidget();
        return native ? native->windowHandle() : nullptr;
    }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_menu.data());
    }
    int childCount() const override { return submenu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && submenu() && child->object() == submenu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QRect rect() const override
    {
        if (!m_menu)
            return QRect();
        return m_menu->actionGeometry(m_item).translated(m_menu->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_menu || !m_menu->testAttribute(Qt::WA_WState_Visible) || !m_item->isVisible())
            state.invisible = true;
        if (m_menu) {
            state.focused = m_menu->activeAction() == m_item;
            state.hotTracked = m_menu->style()->styleHint(QStyle::SH_Menu_MouseTracking);
        }
        state.disabled = !m_item->isEnabled();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = submenu() && submenu()->isVisible();
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return withoutAccessKey(m_item->text());
        if (t == QAccessible::Accelerator)
            return QKeySequence::mnemonic(m_item->text()).toString(QKeySequence::NativeText);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName != showMenuAction() || !m_item->isEnabled() || !submenu() || !m_menu)
            return;
        // Shows the submenu, or hides it where it shows, as the menu's own keys do.
        if (submenu()->isVisible())
            submenu()->hide();
        else
            m_menu->setActiveAction(m_item);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QMenu *submenu() const { return m_item ? m_item->menu<QMenu *>() : nullptr; }

    QPointer<QAction> m_item;
    QPointer<QMenu> m_menu;
};

QAccessibleInterface *readerInterface(const QString &, QObject *object)
{
    if (auto *item = qobject_cast<QAction *>(object); item && item->menu<QMenu *>()) {
        if (QMenu *menu = menuOf(item))
            return new SubmenuItemAccessible(item, menu);
    }
    if (auto *line = qobject_cast<DrawnLine *>(object))
        return new DrawnLineAccessible(line);
    if (auto *option = qobject_cast<QAbstractButton *>(object); option && frameOf(option))
        return new GroupedOptionAccessible(option);
    if (auto *frame = qobject_cast<QGroupBox *>(object);
        frame && !frame->property(optionsProperty).toStringList().isEmpty())
        return new GroupFrameAccessible(frame);
    if (auto *dialog = qobject_cast<QDialog *>(object); dialog && holdsGroupedOptions(dialog))
        return new GroupingDialogAccessible(dialog);
    if (auto *box = qobject_cast<QLineEdit *>(object))
        return new BoxAccessible(box);
    if (auto *label = qobject_cast<QLabel *>(object);
        label && label->property(statusProperty).toBool())
        return new StatusLineAccessible(label);
    auto *widget = qobject_cast<QWidget *>(object);
    auto *area = widget ? qobject_cast<QAbstractScrollArea *>(widget->parentWidget()) : nullptr;
    if (area && area->viewport() == widget)
        return new ViewportAccessible(widget);
    return nullptr;
}

} // namespace

namespace accessiblenames {

void nameAfter(QWidget *box, const Panel3D *heading)
{
    if (qobject_cast<QLineEdit *>(box))
        box->setProperty(headingProperty, heading->objectName());
    QString caption = heading->caption();
    caption.remove(QLatin1Char('&'));
    if (!caption.isEmpty() && caption != box->accessibleName())
        box->setAccessibleName(caption);
}

void nameAfter(QWidget *box, const QString &headingName)
{
    if (const auto *heading = box->parentWidget()->findChild<Panel3D *>(headingName))
        nameAfter(box, heading);
}

void labelBy(QWidget *box, const QString &labelName)
{
    if (auto *label = box->parentWidget()->findChild<QLabel *>(labelName))
        label->setBuddy(box);
}

void groupIn(Frame3D *frame, const QList<QAbstractButton *> &options)
{
    QStringList names;
    for (QAbstractButton *option : options) {
        option->setProperty(groupProperty, frame->objectName());
        names << option->objectName();
        dropInterface(option);
    }
    frame->setProperty(optionsProperty, names);
    dropInterface(frame);
    if (frame->parentWidget())
        dropInterface(frame->parentWidget());
}

void speaksOutcomes(QLabel *status)
{
    status->setProperty(statusProperty, true);
    dropInterface(status);
}

void announce(QLabel *status, const QString &text, const QString &spoken)
{
    const QString said = spoken.isEmpty() ? text : spoken;
    status->setProperty(shownProperty, text);
    status->setProperty(spokenProperty, said);
    // The label tells of a change of its text itself; the same text again, or other words
    // about it, are told here.
    const bool same = status->text() == text;
    status->setText(text);
    // A reader keeps what it last learnt of the status line of a closed window; cleared
    // there, it is made anew, so that the window's next opening shows the reader nothing.
    if (said.isEmpty() && !status->isVisible())
        dropInterface(status);
    if (same && !said.isEmpty()) {
        QAccessibleEvent event(status, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // Readers speak a notification as it shows, so each outcome shows it anew.
    if (!said.isEmpty() && status->isVisible()) {
        QAccessibleEvent shown(status, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

void dropInterface(QObject *object)
{
    // Qt makes an object's interface on its first event, which a box sends while it is
    // being set up if a reader listens; the next query makes it anew with the factories.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void installReaderInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(readerInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace accessiblenames
