// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/filedialogsettings.h"

// Shows the platform's file dialog with the type list and starting type set afresh each time, and
// keeps the last chosen path to offer next time; a cancelled dialog leaves that path unchanged.
FileDialogSettings::FileDialogSettings(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fileDialogSettings"));
}

std::optional<QString> FileDialogSettings::show(Platform &platform, QWidget *parent,
                                                FileDialogKind kind)
{
    FileDialogRequest request;
    request.kind = kind;
    request.filter = typeList();
    request.initialType = initialType;
    request.fileName = m_fileName;
    std::optional<QString> chosen = platform.fileDialog(parent, request);
    if (chosen)
        m_fileName = *chosen;
    return chosen;
}
