/*
 * Turns the scan table into MGF or MGX text. SaveMGX chooses the scans and splits the table into
 * runs. appendScan renders each scan's keys and peaks into a string, with writePeak formatting
 * single peak lines into space taken from a LineBlock. The first run of each round goes straight
 * into the output file's buffer, and the other runs go into side strings that are written after
 * it, so the file keeps table order. Every line ends in CR LF.
 */
#include "mgf/writer.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/line_block.h"
#include "core/numbers.h"
#include "core/output_file.h"
#include "core/parallel_runner.h"

namespace orbenal::mgf {
namespace {

// Writes the decimal digits without a temporary string; 24 chars hold any int64_t, sign included.
void appendInt(std::string& out, int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// MGX only: the loaded file's name, its scan counts and its XIC score with 2 decimals, followed by
// a blank line before the first scan.
void appendHeader(std::string& out, const TMGXFile& file) {
  out += "<FILENAME>" + file.Filename + "\r\n";
  out += "<SCANCOUNT>" + std::to_string(file.ScanCount) + "\r\n";
  out += "<MSSCANS>" + std::to_string(file.MSScanCount) + "\r\n";
  out += "<MSMSSCANS>" + std::to_string(file.MSMSScanCount) + "\r\n";
  out += "<XICSCORE>" + core::patternText(file.XICScore, 2) + "\r\n";
  out += "\r\n";
}

// A peak line at line, of at most kLongestPeakLine chars; a rejected peak's ghost line
// starts with '#'.
constexpr size_t kLongestPeakLine = 2 * core::kPatternBufferSize + 4;
char* writePeak(char* line, bool ghost, float mz, float intensity) {
  *line = '#';
  // Without a ghost, the m/z starts on the '#' and overwrites it. With a ghost, the m/z starts one
  // char later, so the line keeps its leading '#'.
  char* end = core::writePattern<4>(line + ghost, mz);
  *end++ = ' ';
  end = core::writePattern<3>(end, intensity);
  *end++ = '\r';
  *end++ = '\n';
  return end;
}

// MGX adds the MS level, polarity, base peak, average intensity, TIC and parent scan keys. The
// precursor goes into TITLE only above MS level 1.
void appendScan(std::string& out, const FilterState& state, const GTScan& scan, bool mgx,
                bool ghost) {
  out += "BEGIN IONS\r\nSCANS=";
  appendInt(out, scan.ExportScanCounter);
  out += "\r\n";
  if (mgx) {
    out += "MS LEVEL=";
    appendInt(out, scan.MSlevel);
    out += "\r\nPOLARITY=" + scan.polarity + "\r\n";
  }
  out += "TITLE=SCAN ";
  appendInt(out, scan.ExportScanCounter);
  out += "; Finnegan " + scan.finnegan + "; level: ";
  appendInt(out, scan.MSlevel);
  if (scan.MSlevel > 1) {
    out += "; Precursor: ";
    core::appendPattern(out, scan.precursorMZ, 4);
    out += "Charge: " + scan.charge;
  }
  out += "\r\n";
  if (scan.MSlevel < 2) {
    out += "PEPMASS=0 0\r\n";
  } else {
    // An m/z that rounds to nothing is written as 0: peers would take the intensity
    // after the blank for the m/z.
    out += "PEPMASS=";
    const size_t mzStart = out.size();
    core::appendPattern(out, scan.precursorMZ, 5);
    if (out.size() == mzStart) out += '0';
    out += ' ' + scan.SprecursorIntensity + "\r\n";
  }
  // The charge text forms a line of its own, followed by "\t(forced)" for a forced charge.
  out += scan.charge;
  if (scan.ForcedZ) out += "\t(forced)";
  out += "\r\nRTINSECONDS=";
  // A negative retention time is written as 0.
  appendInt(out, scan.IRetention > 0 ? scan.IRetention : 0);
  out += "\r\n";
  if (mgx) {
    out += "BASE PEAK=";
    core::appendPattern(out, scan.BasePeakMZ, 4);
    out += "\r\nBASE INTENSITY=";
    core::appendPattern(out, scan.BasePeakIntensity, 4);
    out += "\r\nAVERAGE INTENSITY=";
    core::appendNearestInt(out, scan.ScanAverageIntensity);
    out += "\r\nTIC=";
    core::appendNearestInt(out, scan.TotalIonCount);
    out += "\r\nPARENT SCAN=";
    appendInt(out, scan.MS1ParentAbsolute);
    out += "\r\n";
  }
  const PeakSlots& slots = state.Slots;
  core::LineBlock lines(out);
  // Slots before kFirstPeakSlot in a scan are skipped. A kept peak is written only when HIPeak is
  // also set, while a ghost line goes out for every rejected peak, so a kept peak without HIPeak
  // produces no line at all.
  for (uint32_t k = kFirstPeakSlot; k < scan.slotCount; ++k) {
    const size_t slot = scan.firstSlot + k;
    const bool keep = slots.KeepPeak[slot] != 0;
    if (keep && slots.HIPeak[slot] != 0) {
      lines.end(
          writePeak(lines.next<kLongestPeakLine>(), false, slots.mz[slot], slots.intensity[slot]));
    }
    if (ghost && !keep) {
      lines.end(
          writePeak(lines.next<kLongestPeakLine>(), true, slots.mz[slot], slots.intensity[slot]));
    }
  }
  // Flushed before END IONS is appended, so the peak lines precede the closing marker.
  lines.flush();
  out += "END IONS\r\n\r\n";
}

}  // namespace

void SaveMGX(const FilterState& state, const FilterSettings& settings, const std::string& path,
             Host& host, int threads) {
  host.log("Saving file " + path);
  const bool mgx = settings.RbMGX;
  const bool ghost = mgx && settings.RbGhostRejected;
  const std::vector<GTScan>& scans = state.ScanTable;
  const auto append = [&](std::string& out, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const GTScan& scan = scans[i];
      // MGF takes only scans above MS level 1, while MGX takes every level; both require
      // ExportScan.
      if ((scan.MSlevel > 1 || mgx) && scan.ExportScan) appendScan(out, state, scan, mgx, ghost);
    }
  };
  core::OutputFile file(path);
  // The progress maximum is the last scan index. Each round reports the index of the last scan it
  // covered.
  const int maximum = static_cast<int>(scans.size()) - 1;
  host.progress(0, maximum);
  if (mgx) appendHeader(file.buffer(), state.LoadedFile);
  // Runs of scans of about a megabyte of text: the first of each round is written here,
  // the others side by side on threads of their own and then in order.
  constexpr size_t kSlotsPerRun = 50000;
  // One side string per extra thread. With threads at 1 or below the vector is empty, so each
  // round is a single run written straight to the file.
  std::vector<std::string> texts(static_cast<size_t>(std::max(threads, 1)) - 1);
  for (size_t next = 0; next < scans.size();) {
    std::vector<size_t> cuts{next};
    // A round gathers up to texts.size() + 1 runs, each closed once its scans reach 50000 slots.
    // Each scan counts one slot more than it has, so scans without peaks still add length. With 4
    // threads, cuts gets five entries: run 0 goes to the file buffer and runs 1 to 3 go to
    // texts[0] to texts[2].
    while (cuts.size() <= texts.size() + 1 && next < scans.size()) {
      for (size_t slots = 0; next < scans.size() && slots < kSlotsPerRun; ++next) {
        slots += scans[next].slotCount + 1;
      }
      cuts.push_back(next);
    }
    core::runSideBySide(cuts.size() - 1, [&](size_t k) {
      // Run 0 writes into the file's own buffer. Every other run clears and reuses its string, so
      // the string's capacity carries over between rounds.
      if (k == 0) return append(file.buffer(), cuts[0], cuts[1]);
      texts[k - 1].clear();
      append(texts[k - 1], cuts[k], cuts[k + 1]);
    });
    // Written in cut order once every run has finished, so the output follows the table even
    // though the runs were built side by side.
    for (size_t k = 1; k + 1 < cuts.size(); ++k) file.write(texts[k - 1]);
    file.flushIfFull();
    host.progress(static_cast<int>(next - 1), maximum);
    host.processPendingMessages();
  }
  file.commit();
  // Resets the progress bar after the commit.
  host.progress(0, maximum);
}

}  // namespace orbenal::mgf
