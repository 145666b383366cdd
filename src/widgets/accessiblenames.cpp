// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/accessiblenames.h"

#include "widgets/widgets3d.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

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

QAccessibleInterface *readerInterface(const QString &, QObject *object)
{
    if (auto *line = qobject_cast<DrawnLine *>(object))
        return new DrawnLineAccessible(line);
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

void installReaderInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(readerInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace accessiblenames
