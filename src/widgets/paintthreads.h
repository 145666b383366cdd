// SPDX-License-Identifier: GPL-3.0-or-later
// The threads the toolkit paints with, made once at start and kept.
//
// Qt's raster engine splits a large fill across the global thread pool and waits until
// every piece is done. Should the pool have to start a thread for a piece when the system
// starts none (the user's process limit reached, an address-space limit, memory too short
// for a stack), the piece is lost and the wait never ends: the window freezes for good.
// With its threads made at start and never retired, no paint needs a new thread.
#pragma once

namespace paintthreads {

// Makes the pool's threads (at most four) and keeps them. Called once, right after the
// application object is made; false when the system would start none of them.
bool keepReady();

} // namespace paintthreads
