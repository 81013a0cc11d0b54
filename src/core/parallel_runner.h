#pragma once

#include <cstddef>
#include <functional>

#include "core/host.h"

namespace orbenal::core {

// What an item of a batch leaves to be done once every item before it has succeeded:
// typically renaming its output to its final name. Empty: nothing.
using Completion = std::function<void()>;

// What a file of a batch came to, and the commit of its output (empty: none written).
struct FileOutcome {
  FileResult result;
  Completion commit;
};

// The completion of a file of a batch: its output committed, then its result reported
// to host (the item's own host).
Completion commitAndReport(FileOutcome outcome, Host& host);

// Runs item(i, host) for i = 0, 1, ... count - 1, up to `jobs` at a time, so that all
// a user sees or finds equals a run of one item after another:
// - the earliest unfinished item reports to host as it goes (log, progress, messages);
//   a later item's lines are held until it becomes the earliest;
// - when item i becomes the earliest, stopBefore(i, host) may end the run (it logs
//   what it needs to), else host.fileCounter(i + 1, count) marks it;
// - what item i returns is done when it has become the earliest and has ended;
// - an item's error (or that of what it returned) ends the run and is rethrown.
// When the run ends early, items after the last one shown are dropped: their lines
// are not shown, what they return is not done, and their hosts ask them to stop (so
// that a temporary output goes with its unwinding). An item that reports a failure
// of its own and returns goes on as any other. Every thread has ended on return.
void runInListOrder(size_t count, int jobs, Host& host,
                    const std::function<bool(size_t, Host&)>& stopBefore,
                    const std::function<Completion(size_t, Host&)>& item);

// Runs part(0) on the calling thread and part(1) ... part(count - 1) on threads of their
// own, and returns when all have ended; then rethrows the first error in part order.
void runSideBySide(size_t count, const std::function<void(size_t)>& part);

// Threads worth starting when `asked` are asked for: at least 1, at most the
// processor's hardware threads.
int threadsToUse(int asked);

}  // namespace orbenal::core
