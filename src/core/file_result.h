#pragma once

// What one file of a filter or conversion run came to, and how a batch treats files
// that fail: the command line's summary lines and --keep-going / --out-dir.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orbenal {

struct FileResult {
  std::string input;
  std::string output;  // empty when nothing was written
  int64_t scansRead = 0;
  int64_t scansWritten = 0;
  int64_t scansTested = 0;  // the scans the acceptance tests looked at
  // How many of them each test refused (a scan can fail several), in test order;
  // only the tests that refused any.
  std::vector<std::pair<std::string, int64_t>> rejections;
  std::string error;  // why the file failed; empty when it was done
};

// How a batch of files runs beyond what the window offers.
struct BatchOptions {
  bool keepGoing = false;    // a failing file is logged and the batch goes on
  std::string outputFolder;  // outputs go here instead of beside their inputs
};

}  // namespace orbenal
