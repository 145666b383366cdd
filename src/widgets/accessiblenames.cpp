// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/accessiblenames.h"

#include "widgets/textunits.h"
#include "widgets/widgets3d.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace {

// The object name of the heading panel a box is named after, kept on the box.
constexpr char headingProperty[] = "accessibleHeading";

// A one-line box is one line.
textunits::Span wholeLine(int)
{
    return textunits::Span{0, INT_MAX};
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
class BoxAccessible : public QAccessibleWidget,
                      public QAccessibleTextInterface,
                      public QAccessibleEditableTextInterface {
public:
    explicit BoxAccessible(QLineEdit *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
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

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const int start = clamped(startOffset);
        box()->setSelection(start, clamped(endOffset) - start);
    }

    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(clamped(position)); }

    QString text(int startOffset, int endOffset) const override
    {
        return textunits::slice(shown(), startOffset, endOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        return textunits::at(shown(), offset, boundaryType, wholeLine, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        return textunits::before(shown(), offset, boundaryType, wholeLine, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        return textunits::after(shown(), offset, boundaryType, wholeLine, startOffset, endOffset);
    }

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

    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // One font for the whole text: a single run without attributes of its own.
        *startOffset = *endOffset = -1;
        if (offset < -1 || offset > characterCount())
            return QString();
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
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
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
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

QAccessibleInterface *readerInterface(const QString &, QObject *object)
{
    if (auto *line = qobject_cast<DrawnLine *>(object))
        return new DrawnLineAccessible(line);
    if (auto *box = qobject_cast<QLineEdit *>(object))
        return new BoxAccessible(box);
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
