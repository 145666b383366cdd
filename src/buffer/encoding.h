// SPDX-License-Identifier: GPL-3.0-or-later
// How text from the rest of the program becomes the document's bytes and back. A document
// is shown in one of two modes: UTF-8, or single-byte, where each byte is the Latin-1
// character of its value. Every conversion between the document and a QString goes through
// here, so the two modes are handled alike wherever text crosses.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QsciScintillaBase;

namespace encoding {

// True when the document on show in view is in UTF-8, false in the single-byte mode.
bool isUtf8(const QsciScintillaBase &view);

// Text as the document's bytes. The single-byte mode holds Latin-1; a character beyond it
// becomes a numeric character reference, so no character is lost.
QByteArray encode(QStringView text, bool utf8);
// The document's bytes as text.
QString decode(QByteArrayView bytes, bool utf8);

// Text pasted from another program with the document's line ends: each CR LF, lone CR and
// lone LF becomes one CR LF.
QString withDocumentLineEnds(const QString &text);

} // namespace encoding
