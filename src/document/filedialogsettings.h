// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window's one file dialog keeps between uses: the settings every file
// command sets again before showing it, and the last chosen path, offered the next time.
// The platform shows the dialog itself (the real one is the QFileDialog CMDialog1).
#pragma once

#include "platform/platform.h"

#include <QObject>
#include <QString>

#include <optional>

class FileDialogSettings : public QObject {
    Q_OBJECT
public:
    explicit FileDialogSettings(QObject *parent);

    static QString typeList()
    {
        return QStringLiteral(
            "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|HTML Files (*.htm)|*.htm");
    }
    static constexpr int initialType = 2;

    // Sets the type list and the initial type, shows the dialog of the given kind and
    // keeps the chosen path. Nothing when the user cancelled.
    std::optional<QString> show(Platform &platform, QWidget *parent, FileDialogKind kind);

    QString fileName() const { return m_fileName; }
    // A path opened without the dialog, to be offered next time like a chosen one.
    void setFileName(const QString &path) { m_fileName = path; }

private:
    QString m_fileName;
};
