// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the system holds them, bytes, in the QStrings the rest of the program
// passes around, without losing a byte.
//
// Names are UTF-8 to the toolkit in every locale, and QFile::decodeName turns each byte
// that is not part of a UTF-8 character into U+FFFD, so a file named "caf\xe9.htm" (written
// under a Latin-1 locale) could neither be opened nor saved by its name. Here such a byte
// becomes the lone low surrogate U+DC80 to U+DCFF instead (the "surrogate escape" Python
// uses for the same purpose): no valid UTF-8 decodes to one, so encodeName gives back
// exactly the bytes decodeName was given, for every name.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace fileio {

// The name for the program's use: UTF-8 decoded, each other byte kept as a surrogate.
QString decodeName(QByteArrayView bytes);
// The bytes of a name for the system: the inverse of decodeName.
QByteArray encodeName(const QString &name);
// Whether name is one decodeName can give: nothing in it would be changed on its way to
// the system (no lone surrogate other than a kept byte, nor kept bytes that together
// would read as a character).
bool isExactName(const QString &name);
// A name for people to read: each kept byte shown as U+FFFD, as the desktop's file
// managers and the GTK file chooser show a byte their names cannot decode.
QString displayName(const QString &name);

} // namespace fileio
