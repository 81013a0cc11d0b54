// The frame both XML readers of the converter run in.
#pragma once

#include <string>

#include "convert/scan_model.h"
#include "core/host.h"

namespace orbenal::convert {

// Logs the opening line, reads the file into a fresh table (slot 0 never filled) with
// a Reader(state, path, host) that knows lines() and scans() when read() is done,
// then logs "File: ", "Lines: ", "Scans: " and "all done".
template <typename Reader>
void loadDocument(ConverterState& state, const std::string& path, Host& host, const char* opening) {
  host.log(opening);
  state.LScanTable.assign(1, LTscan{});
  state.LScanIndex = 0;
  Reader reader(state, path, host);
  reader.read();
  host.log("File: " + path);
  host.log("Lines: " + std::to_string(reader.lines()));
  host.log("Scans: " + std::to_string(reader.scans()));
  host.log("all done");
  host.progress(0, 0);
}

}  // namespace orbenal::convert
