// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/textmenu.h"

#include "buffer/documentbuffer.h"
#include "platform/platform.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace textmenu {

namespace {

// The caption with the key that does the same in the text box, in the shortcut column.
QString caption(const char *text, const QKeySequence &keys)
{
    return QString::fromLatin1(text) + QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
}

} // namespace

QMenu *create(QWidget *window, DocumentBuffer &text, Platform &platform)
{
    auto *menu = new QMenu(&text);
    menu->setObjectName(QStringLiteral("Text1Menu"));
    const bool selected = text.selectionLength() > 0;
    auto add = [menu](const QString &label, const char *name, bool enabled, auto command) {
        QAction *action = menu->addAction(label);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, command);
    };
    // The Edit menu's own item, so that the clipboard commands stay one and the same.
    auto editItem = [window](const char *name) {
        return [window, name] {
            if (QAction *item = window->findChild<QAction *>(QLatin1String(name)))
                item->trigger();
        };
    };

    add(caption("&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)), "Text1Undo", text.isUndoAvailable(),
        [&text] { text.undo(); });
    add(caption("&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y)), "Text1Redo", text.isRedoAvailable(),
        [&text] { text.redo(); });
    menu->addSeparator();
    add(caption("Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)), "Text1Cut", selected, editItem("Cut"));
    add(caption("&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)), "Text1Copy", selected,
        editItem("Copy"));
    add(caption("&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)), "Text1Paste",
        !platform.clipboardText().isEmpty(), editItem("Paste"));
    add(caption("&Delete", QKeySequence(Qt::Key_Delete)), "Text1Delete", selected,
        [&text] { text.replaceSelectionBytes(QByteArray()); });
    menu->addSeparator();
    add(caption("Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)), "Text1SelectAll",
        text.length() > 0, [&text] { text.selectAll(); });
    return menu;
}

void install(QWidget *window, DocumentBuffer &text, Platform &platform)
{
    text.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&text, &QWidget::customContextMenuRequested, window,
                     [window, &text, &platform](const QPoint &at) {
                         QMenu *menu = create(window, text, platform);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         // The text box reports the place in its viewport's coordinates.
                         menu->popup(text.viewport()->mapToGlobal(at));
                     });
}

} // namespace textmenu
