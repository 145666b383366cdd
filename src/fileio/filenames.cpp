// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/filenames.h"

namespace fileio {

namespace {

constexpr char16_t keptByteBase = 0xDC00;

bool isKeptByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The length of the well-formed UTF-8 character at the start of bytes, or 0: no overlong
// form, no surrogate, nothing past U+10FFFF.
qsizetype utf8Length(const unsigned char *s, qsizetype available, char32_t &code)
{
    const unsigned char lead = s[0];
    qsizetype length;
    char32_t min;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (available < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString decodeName(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        const qsizetype length = utf8Length(s + at, bytes.size() - at, code);
        if (length == 0) {
            name.append(QChar(char16_t(keptByteBase + s[at])));
            ++at;
            continue;
        }
        if (code < 0x10000) {
            name.append(QChar(char16_t(code)));
        } else {
            name.append(QChar(QChar::highSurrogate(code)));
            name.append(QChar(QChar::lowSurrogate(code)));
        }
        at += length;
    }
    return name;
}

QByteArray encodeName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    QString run;
    auto flush = [&] {
        bytes += run.toUtf8();
        run.clear();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // The low half of a pair is a character's, not a kept byte.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            run.append(c);
            run.append(name.at(++i));
        } else if (isKeptByte(c.unicode())) {
            flush();
            bytes.append(char(c.unicode() - keptByteBase));
        } else {
            run.append(c);
        }
    }
    flush();
    return bytes;
}

bool isExactName(const QString &name)
{
    return decodeName(encodeName(name)) == name;
}

QString displayName(const QString &name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).isHighSurrogate() && i + 1 < shown.size() &&
            shown.at(i + 1).isLowSurrogate())
            ++i;
        else if (isKeptByte(shown.at(i).unicode()))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace fileio
