// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/textmenu.h"

#include "buffer/documentbuffer.h"
#include "buffer/editoraids.h"
#include "main/commandtable.h"
#include "main/mainwindow.h"
#include "platform/platform.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <algorithm>

namespace textmenu {

namespace {

// The caption with the key that does the same in the text box, in the shortcut column.
QString caption(const char *text, const QKeySequence &keys)
{
    // QMenu splits an entry's text at the tab and sets the rest in the shortcut column, as in
    // "&Undo", tab, "Ctrl+Z". This is only text: no shortcut is registered on the entry, so the
    // key does not become ambiguous.
    return QString::fromUtf8(text) + QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
}

} // namespace

// The suggestions for the marked word at the offset, each replacing it as one undo step,
// and Add to Dictionary; nothing when no word is marked there.
void addSpelling(QMenu *menu, EditorAids &aids, DocumentBuffer &text, qint64 at)
{
    // A negative offset stands for no place given, and the start of the selection is looked up
    // instead.
    const auto [start, length] = aids.misspeltWordAt(at < 0 ? text.selectionStart() : at);
    if (length <= 0)
        return;
    const QString word = aids.textAt(start, length);
    const QStringList suggestions = aids.suggestions(word);
    int index = 0;
    // At most eight suggestions are offered; mid() returns a shorter list whole.
    for (const QString &suggestion : suggestions.mid(0, 8)) {
        // A single "&" in a menu text would mark the access key, so "R&D" is shown from "R&&D".
        // Only a copy is changed, because the lambda below inserts the suggestion itself.
        QAction *a = menu->addAction(QString(suggestion).replace(QLatin1Char('&'), "&&"));
        a->setObjectName(QStringLiteral("Text1Suggestion%1").arg(index++));
        // The range is kept by value as it was when the menu was made, so the text must not change
        // between opening the menu and choosing from it.
        QObject::connect(a, &QAction::triggered, menu, [&text, start, length, suggestion] {
            text.selectRange(start, length);
            text.replaceSelectionText(suggestion);
        });
    }
    QAction *add = menu->addAction(QStringLiteral("Add to Dictionar&y"));
    add->setObjectName(QStringLiteral("Text1AddToDictionary"));
    QObject::connect(add, &QAction::triggered, menu, [&aids, word] { aids.addToDictionary(word); });
    menu->addSeparator();
}

QMenu *create(MainWindow *window, DocumentBuffer &text, Platform &platform, qint64 at)
{
    // As a child of the text box the menu goes no later than the box does, so the references to it
    // in the entries' lambdas stay valid.
    auto *menu = new QMenu(&text);
    menu->setObjectName(QStringLiteral("Text1Menu"));
    // The notes of the check items (why one is disabled) show as tooltips.
    menu->setToolTipsVisible(true);
    if (EditorAids *aids = window->aids(); aids && aids->isOn(Aid::Spelling))
        addSpelling(menu, *aids, text, at);
    // Read once here: the entries show the state at opening and do not follow later changes.
    const bool selected = text.selectionLength() > 0;
    auto add = [menu](const QString &label, const QString &name, bool enabled, auto command) {
        QAction *action = menu->addAction(label);
        action->setObjectName(name);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, command);
    };
    // The entries of the command table in one group, each triggering its command's action.
    auto addCommands = [&](ContextGroup group) {
        // The rows must be taken by reference, since window->action() finds the QAction by the
        // row's address; a copied row would yield nullptr.
        for (const Command &command : commandTable()) {
            if (command.context.group != group)
                continue;
            // Not checked for nullptr, so a row placed in a context group must be one that has a
            // QAction.
            QAction *target = window->action(command);
            bool enabled = true;
            switch (command.context.enabled) {
            case ContextEnabled::Always:
                break;
            case ContextEnabled::WithSelection:
                enabled = selected;
                break;
            case ContextEnabled::WithClipboardText:
                enabled = !platform.clipboardText().isEmpty();
                break;
            }
            add(caption(command.context.caption, target->shortcut()),
                QStringLiteral("Text1") + QLatin1String(command.name), enabled,
                [target] { target->trigger(); });
            if (command.context.check) {
                const ContextCheck state = command.context.check(*window);
                // The add lambda returns nothing, so the entry it has just appended is fetched as
                // the last one.
                QAction *entry = menu->actions().constLast();
                entry->setCheckable(true);
                // setChecked() emits toggled but not triggered, so showing the state does not run
                // the command.
                entry->setChecked(state.checked);
                // Both conditions must hold: the row's own rule from the switch and what its check
                // reports.
                entry->setEnabled(enabled && state.enabled);
                entry->setToolTip(state.note);
            }
        }
    };
    // Tells whether a group has a row at all, so that its separator is added only with entries to
    // follow.
    auto inGroup = [](ContextGroup group) {
        const auto table = commandTable();
        return std::any_of(table.begin(), table.end(), [group](const Command &command) {
            return command.context.group == group;
        });
    };

    add(caption("&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)), QStringLiteral("Text1Undo"),
        text.isUndoAvailable(), [&text] { text.undo(); });
    add(caption("&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y)), QStringLiteral("Text1Redo"),
        text.isRedoAvailable(), [&text] { text.redo(); });
    menu->addSeparator();
    addCommands(ContextGroup::Clipboard);
    add(caption("&Delete", QKeySequence(Qt::Key_Delete)), QStringLiteral("Text1Delete"), selected,
        [&text] { text.replaceSelectionBytes(QByteArray()); });
    menu->addSeparator();
    add(caption("Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)),
        QStringLiteral("Text1SelectAll"), text.length() > 0, [&text] { text.selectAll(); });
    if (inGroup(ContextGroup::Tools)) {
        menu->addSeparator();
        addCommands(ContextGroup::Tools);
    }
    if (inGroup(ContextGroup::View)) {
        menu->addSeparator();
        addCommands(ContextGroup::View);
    }
    return menu;
}

void install(MainWindow *window, DocumentBuffer &text, Platform &platform)
{
    // With this policy Qt emits the signal below instead of calling the box's contextMenuEvent, so
    // the editor's built-in menu does not appear.
    text.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&text, &QWidget::customContextMenuRequested, window,
                     [window, &text, &platform](const QPoint &at) {
                         // The byte under the pointer; for the menu key, near the caret.
                         const long offset = text.SendScintilla(
                             QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                             static_cast<unsigned long>(at.x()), static_cast<long>(at.y()));
                         // Scintilla answers -1 when no character is close to the point, which
                         // create() takes as no place given.
                         QMenu *menu = create(window, text, platform, offset);
                         // popup() returns at once, so the menu must outlive this handler. Without
                         // this attribute each request would leave another menu behind as a child
                         // of the text box.
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         // The text box reports the place in its viewport's coordinates.
                         menu->popup(text.viewport()->mapToGlobal(at));
                     });
}

} // namespace textmenu
