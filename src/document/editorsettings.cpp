// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/editorsettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace editorsettings {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tapestrel/tapestrel.conf");
}

bool flag(const char *key, bool fallback)
{
    const QSettings settings(path(), QSettings::IniFormat);
    const QVariant value = settings.value(QLatin1String(key));
    // Anything but a plain true or false (an edited or damaged file) counts as no value.
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

bool setFlag(const char *key, bool on)
{
    QSettings settings(path(), QSettings::IniFormat);
    settings.setValue(QLatin1String(key), on);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace editorsettings
