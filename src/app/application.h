#pragma once

namespace orbenal::app {

// Starts the program's windows and runs until the main window is closed; returns the
// exit status.
int runWindow(int argc, char** argv);

}  // namespace orbenal::app
