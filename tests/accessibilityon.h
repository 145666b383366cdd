// SPDX-License-Identifier: GPL-3.0-or-later
// Turns assistive technology on or off for a test, as a screen reader starting or ending
// would: QAccessible::isActive() follows and events reach the installed update handler.
#pragma once

#include <QAccessible>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace testutil {

// False where the platform has no accessibility at all.
inline bool setAccessibilityActive(bool active)
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility *accessibility = integration ? integration->accessibility() : nullptr;
    if (!accessibility)
        return false;
    accessibility->setActive(active);
    return QAccessible::isActive() == active;
}

} // namespace testutil
