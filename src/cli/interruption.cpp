#include "cli/interruption.h"

#include <signal.h>

#include <atomic>

namespace orbenal::cli {
namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void onSignal(int signal) { caught.store(signal); }

}  // namespace

void catchInterruptions() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // Reads and writes carry on after the handler; the second signal gets the default.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interruptingSignal() { return caught.load(); }

}  // namespace orbenal::cli
