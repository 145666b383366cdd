// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/accessiblefactory.h"

#include "buffer/documentbuffer.h"
#include "buffer/textaccessible.h"

#include <QAccessibleWidget>
#include <QHash>

namespace {

// The factory of each text box, for the interfaces Qt asks for (on the GUI thread only).
QHash<const QObject *, AccessibleFactory *> &factories()
{
    static QHash<const QObject *, AccessibleFactory *> all;
    return all;
}

} // namespace

AccessibleFactory::AccessibleFactory(DocumentBuffer &buffer, TextAccessibility &text)
    : m_buffer(buffer), m_text(text), m_active(QAccessible::isActive())
{
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleFactory::interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
    factories().insert(&buffer, this);
}

AccessibleFactory::~AccessibleFactory()
{
    QAccessible::removeActivationObserver(this);
    factories().remove(&m_buffer);
}

void AccessibleFactory::start()
{
    m_text.setActive(m_active);
    QAccessible::installActivationObserver(this);
}

QAccessibleInterface *AccessibleFactory::interfaceFor(const QString &, QObject *object)
{
    auto *buffer = qobject_cast<DocumentBuffer *>(object);
    if (!buffer) {
        // The viewport forwards its focus to the text box and so would claim the box's
        // focus as its own: a reader would meet two focused objects.
        auto *widget = qobject_cast<QWidget *>(object);
        auto *owner = widget ? qobject_cast<DocumentBuffer *>(widget->parentWidget()) : nullptr;
        if (owner && owner->viewport() == widget)
            return new ViewportAccessible(widget);
        return nullptr;
    }
    const AccessibleFactory *factory = factories().value(buffer);
    if (factory && factory->m_active)
        return new TextAccessible(buffer, &factory->m_text);
    return new QAccessibleWidget(buffer, QAccessible::EditableText);
}

void AccessibleFactory::accessibilityActiveChanged(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_text.setActive(active);
    // Qt keeps the first interface it made for an object; the one made for the other
    // state goes, so the next query gets the interface the new state asks for.
    QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(&m_buffer);
    if (cached && (cached->textInterface() != nullptr) != active)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}
