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

}  // namespace orbenal::core
