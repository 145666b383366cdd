// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/encoding.h"

#include <Qsci/qsciscintillabase.h>

namespace encoding {

// Converts between QString text and document bytes by a caller-given mode flag, which isUtf8 reads
// from the view's code page.
bool isUtf8(const QsciScintillaBase &view)
{
    return view.SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE) == QsciScintillaBase::SC_CP_UTF8;
}

QByteArray encode(QStringView text, bool utf8)
{
    if (utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    // Going through UCS-4 joins surrogate pairs, so U+1F600 gives the single reference &#128512;
    // and not two halves.
    for (char32_t cp : text.toUcs4()) {
        if (cp < 256)
            out.append(char(cp));
        else
            out.append("&#").append(QByteArray::number(uint(cp))).append(';');
    }
    return out;
}

QString decode(QByteArrayView bytes, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QString withDocumentLineEnds(const QString &text)
{
    QString lines = text;
    // CR LF must fold first: replacing CR before it would make two line ends of one.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return lines;
}

} // namespace encoding
