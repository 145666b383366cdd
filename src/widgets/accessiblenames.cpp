// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/accessiblenames.h"

#include "widgets/widgets3d.h"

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

QAccessibleInterface *drawnLineInterface(const QString &, QObject *object)
{
    auto *line = qobject_cast<DrawnLine *>(object);
    return line ? new DrawnLineAccessible(line) : nullptr;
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

void hideDrawnLines()
{
    static const bool installed = [] {
        QAccessible::installFactory(drawnLineInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace accessiblenames
