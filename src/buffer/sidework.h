// SPDX-License-Identifier: GPL-3.0-or-later
// A long job on the document's bytes, run on a worker thread while the window waits.
#pragma once

#include <functional>

class QsciScintillaBase;

namespace sidework {

// Runs work on a worker thread and returns when it is done. A job that ends within a
// moment is simply waited for. Meanwhile a longer one lets the event loop run, so the
// windows repaint and a signal that ends the editor is handled, while the text box's
// document stays read-only and all input is kept away (see InputBlock): Escape runs
// onEscape instead, and meanwhile runs every tenth of a second. work must not touch the
// windows; where no thread can start it runs here.
void run(QsciScintillaBase &text, const std::function<void()> &work,
         const std::function<void()> &onEscape, const std::function<void()> &meanwhile);

} // namespace sidework
