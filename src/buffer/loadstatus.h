// SPDX-License-Identifier: GPL-3.0-or-later
// How loading a document into the text box ended.
#pragma once

enum class LoadStatus {
    Loaded,
    // Larger than the text box takes, by the size the file reported or by what it held.
    TooLarge,
    // The file could not be read to its end.
    ReadFailed,
    // The component could not find room for the text.
    OutOfMemory,
    // More bytes in long lines than the text box can show without holding the window
    // (see linecolouring::longLinesUpTo).
    LinesTooLong,
};
