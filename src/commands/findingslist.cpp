// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/findingslist.h"

#include <QAccessibleWidget>
#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

namespace {

// A row of the list as a reader meets it: one item, named by the whole finding. It follows
// its row while rows come and go before it, and is invalid once the row is gone.
class FindingItemAccessible : public QAccessibleInterface {
public:
    FindingItemAccessible(FindingsList *list, const QModelIndex &index)
        : m_list(list), m_index(index)
    {}

    const FindingsList *list() const { return m_list.data(); }
    // The row as it is now, not as it was when the item was made; -1 once the row is gone.
    // rowItem() compares it to find out whether an item still fits its place.
    int row() const { return m_index.isValid() ? m_index.row() : -1; }

    // Either the list or the row can go first while a reader still holds the item, so the methods
    // that use both ask this before they touch them.
    bool isValid() const override { return m_list && m_index.isValid(); }
    // A row has no object of its own, so Qt cannot look the item up by one; rowItem() registers it
    // and keeps its id instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        // Only the name is offered. It comes from the text set for readers or, without one, from
        // what the first cell shows.
        if (t != QAccessible::Name || !isValid())
            return QString();
        const QString said = m_index.data(Qt::AccessibleTextRole).toString();
        return said.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : said;
    }
    void setText(QAccessible::Text, const QString &) override {}

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // This must come first: everything below uses the list and the index.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const Qt::ItemFlags flags = m_index.flags();
        state.disabled = !(flags & Qt::ItemIsEnabled) || !m_list->isEnabled();
        state.focusable = state.selectable = bool(flags & Qt::ItemIsSelectable);
        // Rows are compared, not indexes, because the current index may be in another column than
        // this item's.
        const bool current =
            m_list->currentIndex().isValid() && m_list->currentIndex().row() == m_index.row();
        state.focused = current && m_list->hasFocus();
        state.active = current && m_list->isActiveWindow();
        state.selected = m_list->selectionModel()->isRowSelected(m_index.row(), QModelIndex());
        // A row that is scrolled out of the viewport counts as invisible even though the list is
        // shown.
        state.invisible = !m_list->isVisible() ||
                          !m_list->viewport()->rect().intersects(m_list->visualRect(m_index));
        return state;
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // The whole row, every column, as far as the list shows it.
        const QRect cell = m_list->visualRect(m_index);
        // Top and height come from the cell, left edge and width from the viewport. The result is
        // moved to screen coordinates, which readers expect.
        const QRect row(0, cell.top(), m_list->viewport()->width(), cell.height());
        return QRect(m_list->viewport()->mapToGlobal(row.topLeft()), row.size());
    }

private:
    QPointer<FindingsList> m_list;
    QPersistentModelIndex m_index;
};

// The list itself: a list whose children are the rows' items, without the cells, the
// header or the scroll bars of a table.
class FindingsListAccessible : public QAccessibleWidget {
public:
    explicit FindingsListAccessible(FindingsList *list) : QAccessibleWidget(list, QAccessible::List)
    {}

    int childCount() const override { return list()->model()->rowCount(); }
    QAccessibleInterface *child(int index) const override { return list()->rowItem(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The cast gives null for an interface that is not a row's item, and the comparison
        // refuses an item of another list.
        const auto *item = dynamic_cast<const FindingItemAccessible *>(child);
        return item && item->list() == list() ? item->row() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        // The header and the scroll bars lie outside the viewport, so a point on them meets no
        // row.
        if (!list()->viewport()->rect().contains(at))
            return nullptr;
        const QModelIndex index = list()->indexAt(at);
        return index.isValid() ? list()->rowItem(index.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        if (list()->hasFocus() && current.isValid())
            return list()->rowItem(current.row());
        return QAccessibleWidget::focusChild();
    }

private:
    // The cast holds because the constructor takes nothing but a FindingsList.
    FindingsList *list() const { return static_cast<FindingsList *>(widget()); }
};

// Qt asks this for objects of many kinds. Null for anything but a FindingsList leaves the object
// to the other factories.
QAccessibleInterface *findingsListInterface(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<FindingsList *>(object))
        return new FindingsListAccessible(list);
    return nullptr;
}

} // namespace

FindingsList::FindingsList(QWidget *parent) : QTreeWidget(parent)
{
    // The factory serves the whole program, so it is installed once, with the first list made.
    static const bool installed = [] {
        QAccessible::installFactory(findingsListInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

FindingsList::~FindingsList()
{
    // The items belong to Qt's register and not to the list. Their ids are known only here, so
    // they are given up before the hash goes.
    dropRowItems();
}

QAccessibleInterface *FindingsList::rowItem(int row) const
{
    if (row < 0 || row >= model()->rowCount())
        return nullptr;
    // A reader holds on to the objects it was given: the same row gives the same item
    // until the rows change.
    const auto known = m_rowItems.constFind(row);
    if (known != m_rowItems.cend()) {
        auto *item =
            dynamic_cast<FindingItemAccessible *>(QAccessible::accessibleInterface(*known));
        // The item follows its finding, not its number: when a row is inserted at 0, the item kept
        // under 2 reports 3 and no longer answers for row 2.
        if (item && item->row() == row)
            return item;
        // Its row moved (rows were added before it): the row gets an item of its own.
        QAccessible::deleteAccessibleInterface(*known);
    }
    auto *item =
        new FindingItemAccessible(const_cast<FindingsList *>(this), model()->index(row, 0));
    // Registering hands the item over to Qt. The hash keeps only the id, which can be looked up
    // without risk of a dangling pointer, and the insert replaces an older id of the row.
    m_rowItems.insert(row, QAccessible::registerAccessibleInterface(item));
    return item;
}

void FindingsList::reset()
{
    // The rows are gone (Check Again, a new check): so are their items.
    dropRowItems();
    QTreeWidget::reset();
}

void FindingsList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The tree view's own version is passed over on purpose, as it would tell a reader of a cell.
    // The repainting it does for the focus therefore has to be done here.
    QAbstractItemView::currentChanged(current, previous);
    // The focus shows across the whole row.
    if (allColumnsShowFocus()) {
        if (previous.isValid())
            viewport()->update(rowRect(previous));
        if (current.isValid())
            viewport()->update(rowRect(current));
    }
    // Without the keyboard focus in the list, a change of the current row is no change of focus
    // for a reader.
    if (current.isValid() && hasFocus())
        tellRow(QAccessible::Focus, current.row());
}

void FindingsList::selectionChanged(const QItemSelection &selected,
                                    const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    // tellRow() asks this too; asking here saves walking through the ranges when no reader is
    // there.
    if (!QAccessible::isActive())
        return;
    // One event a row, however many of its cells the selection names.
    for (const QItemSelectionRange &range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            tellRow(QAccessible::SelectionAdd, row);
    }
    for (const QItemSelectionRange &range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // A range can name cells of a row that is selected all the same after the change; such
            // a row is not reported as removed.
            if (!selectionModel()->isRowSelected(row, QModelIndex()))
                tellRow(QAccessible::SelectionRemove, row);
        }
    }
}

void FindingsList::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
    // All items go, not just those from start to end, because the rows below move up and their
    // numbers in the hash would no longer fit.
    dropRowItems();
}

QRect FindingsList::rowRect(const QModelIndex &index) const
{
    // The strip across all columns in viewport coordinates, as update() wants it.
    const QRect cell = visualRect(index);
    return QRect(0, cell.top(), viewport()->width(), cell.height());
}

void FindingsList::tellRow(QAccessible::Event type, int row)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, type);
    // The event is sent for the list with the row as its child number, which is the number
    // FindingsListAccessible::child() takes to find the item.
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void FindingsList::dropRowItems()
{
    // This deletes the items themselves, so a pointer got from rowItem() earlier must not be used
    // afterwards. A row asked for again gets a new item.
    for (const QAccessible::Id id : std::as_const(m_rowItems))
        QAccessible::deleteAccessibleInterface(id);
    m_rowItems.clear();
}
