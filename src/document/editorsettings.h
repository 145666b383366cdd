// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's own settings file, tapestrel/tapestrel.conf under the user's configuration
// folder ($XDG_CONFIG_HOME, by default ~/.config, where the file dialog's history is kept
// too). It holds which of the text box's aids are on; a file that is missing, unreadable
// or damaged reads as every aid off.
#pragma once

#include <QString>

namespace editorsettings {

// The file's path.
QString path();

// The value kept under the key, or fallback when there is none.
bool flag(const char *key, bool fallback = false);
// Keeps the value under the key; false when the file could not be written.
bool setFlag(const char *key, bool on);

} // namespace editorsettings
