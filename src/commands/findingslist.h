// SPDX-License-Identifier: GPL-3.0-or-later
// The list of the Check HTML window (object name CheckList): a finding a row, in the
// columns Line, Column, Severity and Message. A reader meets it as a list of items, one
// item a row, named by the whole finding its first cell holds (Qt::AccessibleTextRole),
// and hears one short item as the current row changes. Offered as a table, the rows would
// be read cell by cell, each finding four times over and slower to start.
#pragma once

#include <QAccessible>
#include <QHash>
#include <QTreeWidget>

class FindingsList : public QTreeWidget {
    Q_OBJECT
public:
    explicit FindingsList(QWidget *parent = nullptr);
    ~FindingsList() override;

    // The reader's item of the row, made on first use and kept until the rows change;
    // none for a row that is not there.
    QAccessibleInterface *rowItem(int row) const;

    void reset() override;

protected:
    // As the tree view's own, but a reader is told of the row, not of one of its cells.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    QRect rowRect(const QModelIndex &index) const;
    void tellRow(QAccessible::Event event, int row);
    void dropRowItems();

    // The rows' items by row, made as a reader asks for them.
    mutable QHash<int, QAccessible::Id> m_rowItems;
};
