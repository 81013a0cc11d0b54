#pragma once

// SIGINT and SIGTERM on the command line: the first asks the running job to stop at its
// next piece of work, so that it removes its temporary output on the way out; a second
// one ends the program at once.

namespace orbenal::cli {

// Installs the handlers of both signals.
void catchInterruptions();

// The signal caught so far, 0 while none.
int interruptingSignal();

// The exit status after an interruption: 128 + the signal (130 for SIGINT, 143 for
// SIGTERM).
inline int interruptedStatus(int signal) { return 128 + signal; }

}  // namespace orbenal::cli
