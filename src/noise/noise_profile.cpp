/*
 * Builds a noise profile from MGF files. CreateUberscan reads each file once through LineBinner,
 * which counts scan markers and MS levels and passes MS/MS peak m/z values to FileBinner.
 * FileBinner merges each value into the first bin within tolerance or opens a new bin. Later steps
 * turn observation counts into percentages of the scan total, sort and trim the bins, give them
 * empty annotations and list them. ProfileToExclusion copies frequent unannotated bins into the
 * exclusion list.
 */
#include "noise/noise_profile.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "core/error.h"
#include "core/numbers.h"
#include "core/numbers_ssse3.h"
#include "core/text.h"
#include "noise/bin_index.h"

namespace orbenal::noise {
namespace {

// The first piece of the line between separators that holds more than blanks and
// control characters, or an empty view.
std::string_view firstField(std::string_view line, char separator) {
  // The condition start <= size also visits the empty piece after a trailing separator. For "
  // \t100.5\t2000" split at tabs, the first piece holds only blanks, so "100.5" is returned.
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(separator, start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view piece = line.substr(start, end - start);
    for (char c : piece) {
      if (static_cast<unsigned char>(c) > ' ') return piece;
    }
    start = end + 1;
  }
  return {};
}

struct LineCounts {
  int64_t begin = 0;
  int64_t msmsLevel = 0;
  int64_t msLevel = 0;
};

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Adds the peaks of one file's MS/MS scans to the bins. Each peak is binned when a few
// more have been read, so that its buckets are being fetched meanwhile; peaks are
// still binned in order.
class FileBinner {
 public:
  FileBinner(TUberscan& bins, BinIndex& index) : bins_(bins), index_(index) {}

  void add(float mz) {
    // When eight lookups are waiting, the oldest is binned before the new one is queued. Each m/z
    // is therefore binned eight adds after its buckets were prefetched.
    if (waiting_ == kAhead) binNext();
    pending_[(next_ + waiting_) % kAhead] = index_.prepare(mz);
    ++waiting_;
  }

  void flush() {
    while (waiting_ > 0) binNext();
  }

 private:
  static constexpr size_t kAhead = 8;

  // Binning strictly in read order matters: find must see every bin opened by earlier peaks, so a
  // peak can join a bin opened just before it.
  void binNext() {
    const BinIndex::Lookup& lookup = pending_[next_];
    next_ = (next_ + 1) % kAhead;
    --waiting_;
    const int64_t bin = index_.find(lookup, bins_.Peak);
    // A match adds one observation. Otherwise the new bin's index is its position in Peak,
    // recorded in the index before Peak and observations grow, which keeps the three aligned.
    if (bin >= 0) {
      ++bins_.observations[static_cast<size_t>(bin)];
      return;
    }
    index_.add(lookup, static_cast<uint32_t>(bins_.Peak.size()));
    bins_.Peak.push_back(lookup.mz);
    bins_.observations.push_back(1);
  }

  TUberscan& bins_;
  BinIndex& index_;
  std::array<BinIndex::Lookup, kAhead> pending_{};
  size_t next_ = 0;     // the oldest waiting peak
  size_t waiting_ = 0;  // peaks read but not yet binned
};

// Counts a file's scan lines and bins the peaks of its MS/MS scans, a piece at a time.
class LineBinner {
 public:
  LineBinner(TUberscan& bins, BinIndex& index, const std::string& path)
      : binner_(bins, index), path_(path) {}

  // Whole lines; an error names the file and the line.
  void read(std::string_view piece) {
#if ORBENAL_SSSE3
    if (core::haveSsse3()) return readWithSsse3(piece);
#endif
    readLines<core::parseShortNumberPair>(piece);
  }

  // Bins the peaks still waiting; the bins are incomplete until this runs.
  LineCounts finish() {
    binner_.flush();
    return counts_;
  }

 private:
#if ORBENAL_SSSE3
  [[gnu::target("ssse3")]] void readWithSsse3(std::string_view piece) {
    readLines<core::ssse3::parseShortNumberPair>(piece);
  }
#endif

  // readPair reads the usual peak line, as core::parseShortNumberPair does.
  template <auto readPair>
  [[gnu::always_inline]] void readLines(std::string_view piece) {
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
      ++number_;
      double mz;
      double intensity;
      // The fast parser is tried only while at least 36 bytes remain. It returns the line's end
      // for a usual peak line; on null, the line is read char by char below.
      const char* lineEnd = end - p >= 36 ? readPair(p, mz, intensity) : nullptr;
      if (lineEnd != nullptr) {  // the usual peak line: its m/z is the first field
        p = core::skipLineEnd(lineEnd, end);
        // number_ counts this line even when the peak lies outside a binned scan and is dropped.
        if (inScan_) binner_.add(core::toSingle(mz));
        continue;
      }
      const char* const start = p;
      bool tab = false;
      bool blank = false;
      bool keyOrComment = false;
      for (; p < end && !isLineEnd(*p); ++p) {
        tab |= *p == '\t';
        blank |= *p == ' ';
        // Any '=', '#' or ':' marks a key or comment line, which is never binned.
        keyOrComment |= *p == '=' || *p == '#' || *p == ':';
      }
      const std::string_view line(start, static_cast<size_t>(p - start));
      p = core::skipLineEnd(p, end);
      // BEGIN IONS turns binning on for the scan. It stays on unless "MS LEVEL=1" follows, so MGF
      // scans without a level key are binned.
      if (core::isMarkerLine(line, "BEGIN IONS")) {
        ++counts_.begin;
        inScan_ = true;
        continue;
      }
      if (line == "MS LEVEL=1") {
        ++counts_.msLevel;
        inScan_ = false;
        continue;
      }
      // "MS LEVEL=2" is only counted; binning is already on from BEGIN IONS.
      if (line == "MS LEVEL=2") ++counts_.msmsLevel;
      if (!inScan_ || keyOrComment || (!tab && !blank) || core::isMarkerLine(line, "END IONS")) {
        continue;
      }
      // A line with a tab is split at tabs, otherwise at blanks.
      const std::string_view field = firstField(line, tab ? '\t' : ' ');
      if (field.empty()) continue;
      try {
        binner_.add(core::strictSingle(field));
      } catch (const Error& e) {
        // The peaks queued before the bad one are binned first. The error carries the file and the
        // failing line's number.
        binner_.flush();
        throw Error(e.message(), SourcePlace{path_, number_});
      }
    }
  }

  FileBinner binner_;
  const std::string& path_;
  LineCounts counts_;
  bool inScan_ = false;
  int64_t number_ = 0;
};

// Counts the file's scan lines and bins the peaks of its MS/MS scans in one pass over
// pieces of it.
LineCounts binFile(TUberscan& bins, BinIndex& index, const std::string& path, Host& host) {
  core::TextPieces pieces(path);
  // Progress counts in KiB, capped to fit an int. Bytes read are capped at the file size.
  const int maximum = static_cast<int>(std::min<size_t>(pieces.fileSize() >> 10, INT32_MAX));
  host.progress(0, maximum);
  LineBinner lines(bins, index, path);
  for (std::string_view piece; pieces.next(piece);) {
    lines.read(piece);
    const size_t read = std::min(pieces.fileBytesRead(), pieces.fileSize());
    host.progress(static_cast<int>(std::min<size_t>(read >> 10, INT32_MAX)), maximum);
    // A stop request can end the file between pieces.
    host.stopIfRequested();
  }
  return lines.finish();
}

}  // namespace

void BPersistentClick(NoiseState& noise, const FilterSettings& settings, float tolerance,
                      const std::vector<std::string>& files, Host& host) {
  if (files.empty()) return host.messageBox("Hint: You have not selected any MGF files.");
  FindPersistentPeaks(noise, settings, tolerance, files, host);
}

void FindPersistentPeaks(NoiseState& noise, const FilterSettings& settings, float tolerance,
                         const std::vector<std::string>& files, Host& host) {
  // The order is required. Percentages are computed on the unsorted bins and carried through the
  // sort, and the sort trims bins before ExtendUberscan sizes the annotations. ListTopUberPeaks
  // then reads those annotations.
  CreateUberscan(noise, tolerance, files, host);
  host.log("Uberscan created");
  CalculateUberPercentage(noise, host);
  host.log("Uberpercentage calculated");
  SortUberscan(noise, settings, host);
  host.log("Uberscan sorted");
  ExtendUberscan(noise);
  host.log("Uberscan Extended");
  ListTopUberPeaks(noise, host);
  host.log("Top uber peaks listed");
  host.log("Noise profile created");
}

void CreateUberscan(NoiseState& noise, float tolerance, const std::vector<std::string>& files,
                    Host& host) {
  // The profile starts empty, and one BinIndex serves every file, so a peak in a later file can
  // join a bin opened by an earlier file.
  noise.Uberscan = TUberscan{};
  noise.ProfileScanTotal = 0;
  BinIndex index(tolerance);
  for (const std::string& path : files) {
    host.log(path);
    // One pass: the counts are logged when known, before "file done".
    const LineCounts counts = binFile(noise.Uberscan, index, path, host);
    host.log("Counted: " + std::to_string(counts.begin) + " scans in this file");
    host.log("Out of which, " + std::to_string(counts.msLevel) + " are MS level scans.");
    // A file with more than one "MS LEVEL=2" line adds its MS/MS count; any other file adds all
    // its BEGIN IONS. For example, 500 scans with 400 MS/MS adds 400, while an MGF with 300 scans
    // and no level keys adds 300.
    noise.ProfileScanTotal += counts.msmsLevel > 1 ? counts.msmsLevel : counts.begin;
    host.log("file done");
  }
  host.progress(0, 0);
  host.log("Uberscan created with " + std::to_string(noise.Uberscan.Peak.size()) + " peaks");
  host.log("From a total of " + std::to_string(noise.ProfileScanTotal) + " scans");
}

void CalculateUberPercentage(NoiseState& noise, Host& host) {
  TUberscan& bins = noise.Uberscan;
  bins.Percentage.clear();
  for (int64_t observations : bins.observations) {
    const double share =
        static_cast<double>(observations) / static_cast<double>(noise.ProfileScanTotal);
    // Each bin's share of the scan total in whole percent: 30 observations over 200 scans gives
    // 15.
    bins.Percentage.push_back(static_cast<int64_t>(core::nearestInt(share * 100)));
  }
  host.log("Uberscan percentages calculated");
}

void SortUberscan(NoiseState& noise, const FilterSettings& settings, Host& host) {
  const int32_t cutoff = core::lenientInt(settings.EPersistentCutoff);
  TUberscan& bins = noise.Uberscan;
  // A cutoff below -1 empties the profile and throws. A cutoff of -1 keeps no bins.
  if (cutoff < -1) {
    noise.Uberscan = TUberscan{};
    throw Error("Range check error");
  }
  std::vector<size_t> order(bins.Peak.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorted stably by observations, most first, so ties keep the order in which the bins were
  // opened.
  std::stable_sort(order.begin(), order.end(), [&bins](size_t a, size_t b) {
    return bins.observations[a] > bins.observations[b];
  });
  // Keeps cutoff + 1 bins, so a cutoff of 99 keeps the 100 most observed. The sum is formed in 64
  // bits, so it cannot overflow at the largest int32.
  order.resize(std::min<size_t>(order.size(), static_cast<size_t>(int64_t{cutoff} + 1)));
  TUberscan sorted;
  for (size_t i : order) {
    sorted.Peak.push_back(bins.Peak[i]);
    sorted.observations.push_back(bins.observations[i]);
    // A bin without a percentage gets 0.
    sorted.Percentage.push_back(i < bins.Percentage.size() ? bins.Percentage[i] : 0);
  }
  bins = std::move(sorted);
  host.log("Uberscan sorted");
}

void ExtendUberscan(NoiseState& noise) {
  TUberscan& bins = noise.Uberscan;
  // Gives every sorted bin an empty annotation and an unset ignore flag, replacing any earlier
  // ones.
  bins.Annotation.assign(bins.Peak.size(), std::string());
  bins.flagignore.assign(bins.Peak.size(), false);
}

void ListTopUberPeaks(NoiseState& noise, Host& host) {
  const TUberscan& bins = noise.Uberscan;
  noise.Chart.clear();
  for (size_t i = 0; i < bins.Peak.size(); ++i) {
    // The log lists the bins in sorted order, by observations. The chart copy is then sorted
    // stably by m/z.
    host.log(std::to_string(i) + "\t" + core::patternText(bins.Peak[i], 4) + "\tobs: \t" +
             std::to_string(bins.observations[i]) + "\t" + std::to_string(bins.Percentage[i]) +
             " %  \t" + bins.Annotation[i]);
    noise.Chart.push_back({bins.Peak[i], bins.Percentage[i], bins.Annotation[i]});
  }
  std::stable_sort(noise.Chart.begin(), noise.Chart.end(),
                   [](const ChartBar& a, const ChartBar& b) { return a.mz < b.mz; });
  host.log("Noise-profiling complete");
}

void ProfileToExclusion(const NoiseState& noise, const FilterSettings& settings,
                        lists::PeakListState& list, Host& host) {
  const int32_t minimum = core::lenientInt(settings.EPersistentPercentage);
  const TUberscan& bins = noise.Uberscan;
  // A profile that failed half-way has bins without percentages: nothing to move.
  const size_t complete =
      std::min({bins.Peak.size(), bins.Percentage.size(), bins.Annotation.size()});
  for (size_t i = 0; i + 1 < complete; ++i) {
    // Only unannotated bins at or above the minimum percentage are appended, each labelled
    // "NOISE", after the list's existing entries.
    if (!bins.Annotation[i].empty() || bins.Percentage[i] < minimum) continue;
    list.PeakList.push_back({true, bins.Peak[i], "NOISE", false, true, "NOISE"});
  }
  lists::fillGrid(list, true, 0);
  host.log("Peaks moved to exclusion list");
}

}  // namespace orbenal::noise
