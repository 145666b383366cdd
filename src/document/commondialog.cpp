/*
 * Builds a file dialog request from the type list and the remembered name, then hands it to the
 * platform.
 */
#include "commondialog.h"

CommonDialog::CommonDialog(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("CMDialog1"));
}

std::optional<QString> CommonDialog::show(Platform &platform, QWidget *parent, FileDialogKind kind)
{
    m_filter = typeList();
    m_filterIndex = initialType;
    FileDialogRequest request;
    request.kind = kind;
    request.filter = m_filter;
    request.initialType = m_filterIndex;
    request.fileName = m_fileName;
    std::optional<QString> chosen = platform.fileDialog(parent, request);
    // Without a choice, the earlier name stays for the next request.
    if (chosen)
        m_fileName = *chosen;
    return chosen;
}
