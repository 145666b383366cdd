// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/lazyselection.h"

#include "buffer/encoding.h"

#include <new>
#include <utility>

namespace {

// The format the component reads a block of columns back from.
QString rectangularFormat()
{
    return QStringLiteral("text/x-qscintilla-rectangular");
}

} // namespace

LazySelection::LazySelection(QByteArray bytes, bool utf8, bool rectangular)
    : m_bytes(std::move(bytes)), m_utf8(utf8), m_rectangular(rectangular)
{}

QStringList LazySelection::formats() const
{
    QStringList out{QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
    if (m_rectangular)
        out << rectangularFormat();
    return out;
}

bool LazySelection::hasFormat(const QString &format) const
{
    return formats().contains(format);
}

QVariant LazySelection::retrieveData(const QString &format, QMetaType type) const
{
    // Out of memory, the other program gets nothing; this one goes on.
    try {
        const QString text = encoding::decode(m_bytes, m_utf8);
        if (format == QLatin1String("text/plain") && type.id() == QMetaType::QString)
            return text;
        if (hasFormat(format))
            return text.toUtf8();
    } catch (const std::bad_alloc &) {
    }
    return QVariant();
}
