// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/filedialogsettings.h"

FileDialogSettings::FileDialogSettings(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("CMDialog1"));
}

std::optional<QString> FileDialogSettings::show(Platform &platform, QWidget *parent,
                                                FileDialogKind kind)
{
    m_filter = typeList();
    m_filterIndex = initialType;
    FileDialogRequest request;
    request.kind = kind;
    request.filter = m_filter;
    request.initialType = m_filterIndex;
    request.fileName = m_fileName;
    std::optional<QString> chosen = platform.fileDialog(parent, request);
    if (chosen)
        m_fileName = *chosen;
    return chosen;
}
