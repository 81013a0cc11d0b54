#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

#include "core/host.h"

namespace orbenal::core {

// Runs item(i, host) for i = 0, 1, ... count - 1, up to `jobs` at a time. With more
// than one job each item logs into a buffer of its own, and the buffers reach `host`
// whole and in list order, so that the log reads as if the items had run one after
// another; host.fileCounter(i + 1, count) marks each. Before an item starts,
// stopBefore(i, host) may end the run (it logs what it needs to); an item's error also
// ends it. Items already running finish; the first error in list order is rethrown once
// the items before it have been passed on.
void runInListOrder(size_t count, int jobs, Host& host,
                    const std::function<bool(size_t, Host&)>& stopBefore,
                    const std::function<void(size_t, Host&)>& item);

// Runs part(0) on the calling thread and part(1) ... part(count - 1) on threads of their
// own, and returns when all have ended; then rethrows the first error in part order.
void runSideBySide(size_t count, const std::function<void(size_t)>& part);

}  // namespace orbenal::core
