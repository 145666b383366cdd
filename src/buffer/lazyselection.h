// SPDX-License-Identifier: GPL-3.0-or-later
// The selection as the text box offers it to other programs: the X primary selection and a
// drag. The component offers it on every change of the selection, select-all on a large
// document included; text made at once would cost twice the selection's size in memory and
// seconds of time for something another program may never ask for. The bytes are kept as
// they are and turned into text only when a program asks for it.
#pragma once

#include <QByteArray>
#include <QMimeData>

class LazySelection : public QMimeData {
public:
    LazySelection(QByteArray bytes, bool utf8, bool rectangular);

    QStringList formats() const override;
    bool hasFormat(const QString &format) const override;

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override;

private:
    QByteArray m_bytes;
    bool m_utf8;
    bool m_rectangular;
};
