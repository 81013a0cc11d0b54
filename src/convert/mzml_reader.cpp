/*
 * Streams an mzML file through XmlReader callbacks, keeping a stack of Place values so that only
 * elements at known positions are acted on, down to a spectrum's first scan, precursor and
 * selected ion and its binary arrays. Each cvParam is applied by the place of the element holding
 * it, as are the stored terms of a parameter group it references. A term goes to the open table
 * slot or to a per-spectrum field, and the first term of each kind wins. Binary arrays are decoded
 * when they close, and when the spectrum closes its level, precursor, charge, peaks and parent
 * scan are settled. The pass ends by throwing DocumentEnd at </mzML>, and input that runs out
 * before that is an error.
 */
#include "convert/mzml_reader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "convert/binary_array.h"
#include "convert/document_load.h"
#include "convert/xml_reader.h"
#include "convert/xml_values.h"
#include "core/error.h"
#include "core/input_stream.h"
#include "core/numbers.h"

namespace orbenal::convert {
namespace {

// Where an element stands, as far as the reader cares; everything else is kOther, and
// so is all that lies inside it.
enum class Place {
  kDocument,
  kMzml,
  kRun,
  kGroupList,
  kGroup,
  kSpectrumList,
  kSpectrum,
  kScanList,
  kScan,  // the first scan of a spectrum
  kPrecursorList,
  kPrecursor,  // the first precursor
  kIsolationWindow,
  kSelectedIonList,
  kSelectedIon,  // its first selected ion
  kActivation,
  kArrayList,
  kArray,
  kBinary,
  kOther,
};

// The number of an "MS:" accession; 0 for any other.
int32_t msTerm(std::string_view accession) {
  // Accepting at most 12 characters leaves at most nine digits, so the number cannot overflow
  // int32_t; e.g. "MS:1000511" gives 1000511, while "MS:12x", "UO:0000031" and a bare "MS:" give
  // 0.
  if (accession.substr(0, 3) != "MS:" || accession.size() > 12) return 0;
  int32_t number = 0;
  for (char c : accession.substr(3)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

// A cvParam as it is applied: views into the tag being read or into a stored group.
struct Term {
  // 0 marks a term that is not an MS accession; cvParam drops those.
  int32_t term = 0;
  std::string_view value;
  std::string_view unit;
};

// A cvParam kept for a parameter group.
struct StoredTerm {
  int32_t term = 0;
  std::string value;
  std::string unit;
  // The views point into this stored term's own strings.
  Term view() const { return {term, value, unit}; }
};

// The kinds of term a spectrum takes the first of.
enum Kind {
  kMsLevel,
  kMs1Spectrum,
  kPolarity,
  kBasePeakMz,
  kBasePeakIntensity,
  kTotalIonCurrent,
  kStartTime,
  kIsolationTarget,
  kSelectedMz,
  kPeakIntensity,
  kCharge,
  kPossibleCharge,
  kActivationType,
  kKindCount
};

// Stops the pass at </mzML>: nothing after it is read.
struct DocumentEnd {};

// Serves as loadDocument's Reader: read() runs the whole pass, then lines() and scans() give the
// counts it logs.
class MzmlReader : public XmlHandler {
 public:
  MzmlReader(ConverterState& state, const std::string& path, Host& host)
      : state_(state), path_(path), host_(host), xml_(*this) {}

  // The stream lives only inside this call, and file_ points at it for startSpectrum's progress
  // reports. A normal return happens only through DocumentEnd, and XML errors become Errors that
  // carry the line and the open spectrum.
  void read() {
    try {
      core::InputStream file(path_);
      file_ = &file;
      std::string chunk(1 << 20, '\0');
      try {
        for (size_t got; (got = file.read(chunk.data(), chunk.size())) > 0;) {
          xml_.feed(std::string_view(chunk.data(), got));
        }
        xml_.finish();
      } catch (const DocumentEnd&) {
        return;
      }
      // Reached only when the input runs out and finish() returns without the closing mzML tag
      // having thrown DocumentEnd.
      fail("XML error: no closing tag for element 'mzML'");
    } catch (const XmlReader::XmlError& e) {
      fail("XML error: " + e.message);
    }
  }

  // lines_ is set only at </mzML>, which every normal return of read() passes through.
  int64_t lines() const { return lines_; }
  int64_t scans() const { return spectra_; }

 private:
  // An error at the current line, inside the open spectrum if there is one.
  [[noreturn]] void fail(const std::string& message) {
    throw Error("line " + std::to_string(xml_.line()) + ": " + inSpectrum() + message,
                SourcePlace{path_, 0});
  }

  std::string inSpectrum() const {
    return spectrumOpen_ ? "spectrum \"" + id_ + "\": " : std::string();
  }

  // Finds an element's Place from its parent's. indexedmzML keeps kDocument, so the mzML inside it
  // is found as it is at the top level. The scan, precursor and selected-ion counters rise with
  // each such element of the open spectrum. Only the first of each gets its Place, and any later
  // one becomes kOther, so its cvParams are ignored.
  Place childPlace(Place parent, std::string_view name) {
    switch (parent) {
      case Place::kDocument:
        if (name == "indexedmzML") return Place::kDocument;
        return name == "mzML" ? Place::kMzml : Place::kOther;
      case Place::kMzml:
        if (name == "referenceableParamGroupList") return Place::kGroupList;
        return name == "run" ? Place::kRun : Place::kOther;
      case Place::kRun:
        return name == "spectrumList" ? Place::kSpectrumList : Place::kOther;
      case Place::kGroupList:
        return name == "referenceableParamGroup" ? Place::kGroup : Place::kOther;
      case Place::kSpectrumList:
        return name == "spectrum" ? Place::kSpectrum : Place::kOther;
      case Place::kSpectrum:
        if (name == "scanList") return Place::kScanList;
        if (name == "precursorList") return Place::kPrecursorList;
        return name == "binaryDataArrayList" ? Place::kArrayList : Place::kOther;
      case Place::kScanList:
        return name == "scan" && scans_++ == 0 ? Place::kScan : Place::kOther;
      case Place::kPrecursorList:
        return name == "precursor" && precursors_++ == 0 ? Place::kPrecursor : Place::kOther;
      case Place::kPrecursor:
        if (name == "isolationWindow") return Place::kIsolationWindow;
        if (name == "selectedIonList") return Place::kSelectedIonList;
        return name == "activation" ? Place::kActivation : Place::kOther;
      case Place::kSelectedIonList:
        return name == "selectedIon" && selectedIons_++ == 0 ? Place::kSelectedIon : Place::kOther;
      case Place::kArrayList:
        return name == "binaryDataArray" ? Place::kArray : Place::kOther;
      case Place::kArray:
        return name == "binary" ? Place::kBinary : Place::kOther;
      default:
        return Place::kOther;
    }
  }

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    // A cvParam's terms apply to the element holding it, so the parent is taken before this
    // element's own Place is pushed.
    const Place parent = places_.empty() ? Place::kDocument : places_.back();
    const Place place = childPlace(parent, name);
    // Pushed even for kOther elements, cvParam included, so every endElement pops exactly the
    // entry its start pushed.
    places_.push_back(place);
    if (place == Place::kOther) {
      if (name == "cvParam") return cvParam(parent, attributes);
      if (name == "referenceableParamGroupRef") return groupReference(parent, attributes);
      return;
    }
    switch (place) {
      case Place::kGroup:
        // The group is looked up or created by id and then emptied, so a second group with the
        // same id replaces the first. The pointer stays valid as the map grows, because
        // unordered_map does not move its elements on rehash.
        group_ = &groups_[std::string(attribute(attributes, "id"))];
        group_->clear();
        break;
      case Place::kSpectrum:
        startSpectrum(attributes);
        break;
      case Place::kPrecursor:
        // Only the first precursor gets here, so linkParent sees only its spectrumRef.
        spectrumRef_ = attribute(attributes, "spectrumRef");
        break;
      case Place::kArray:
        startArray(attributes);
        break;
      case Place::kBinary:
        base64_.clear();
        break;
      default:
        break;
    }
  }

  // Spectra and arrays are finished here, after all their children. At </mzML> the line count is
  // taken and the pass is stopped, so the index and anything after it are never parsed.
  void endElement(std::string_view) override {
    const Place place = places_.back();
    places_.pop_back();
    if (place == Place::kSpectrum) endSpectrum();
    if (place == Place::kArray) endArray();
    if (place == Place::kMzml) {
      lines_ = xml_.line();
      throw DocumentEnd{};
    }
  }

  void text(std::string_view text) override {
    // Base64 text may arrive in several pieces, and they are all appended until the array ends.
    if (!places_.empty() && places_.back() == Place::kBinary) base64_.append(text);
  }

  // Returns the first attribute with that name, or an empty view when there is none.
  static std::string_view attribute(const XmlAttributes& attributes, std::string_view key) {
    for (const auto& [name, value] : attributes) {
      if (name == key) return value;
    }
    return {};
  }

  void cvParam(Place parent, const XmlAttributes& attributes) {
    const Term param{msTerm(attribute(attributes, "accession")), attribute(attributes, "value"),
                     attribute(attributes, "unitAccession")};
    if (param.term == 0) return;
    // Terms inside a group are stored, not applied; they are applied later at each reference, by
    // the place of the referencing element.
    if (parent == Place::kGroup) {
      if (group_ != nullptr) {
        group_->push_back({param.term, std::string(param.value), std::string(param.unit)});
      }
      return;
    }
    apply(parent, param);
  }

  void groupReference(Place parent, const XmlAttributes& attributes) {
    // A reference to an unknown id adds nothing, and that includes a group defined only further on
    // in the file.
    const auto found = groups_.find(std::string(attribute(attributes, "ref")));
    if (found == groups_.end()) return;
    for (const StoredTerm& param : found->second) apply(parent, param.view());
  }

  // The first term of its kind, at the place it belongs to, sets its field.
  bool first(Kind kind) {
    // seen_ is cleared at each spectrum start. apply calls this before it checks for an absent
    // value, so a first term whose value isAbsent still claims its kind and blocks later ones.
    if (seen_[kind]) return false;
    seen_[kind] = true;
    return true;
  }

  double number(const Term& param) {
    // The Error from strictDouble is rethrown through fail so that it gains the line and the
    // spectrum id.
    try {
      return core::strictDouble(param.value);
    } catch (const Error& e) {
      fail(e.message());
    }
  }

  int32_t integer(std::string_view value) {
    try {
      return core::strictInt(value);
    } catch (const Error& e) {
      fail(e.message());
    }
  }

  void apply(Place place, const Term& param) {
    // Terms outside an open spectrum, such as those under run, change nothing.
    if (!spectrumOpen_) return;
    LTscan& scan = state_.LScanTable.back();
    const bool absent = isAbsent(param.value);
    switch (place) {
      case Place::kSpectrum:
        switch (param.term) {
          case 1000511:
            if (first(kMsLevel) && !absent) msLevel_ = integer(param.value);
            break;
          case 1000579:
            if (first(kMs1Spectrum)) ms1Spectrum_ = true;
            break;
          case 1000130:
          case 1000129:
            // Whichever of 1000130 ("+") or 1000129 ("-") comes first sets the polarity, since
            // both share one kind.
            if (first(kPolarity)) scan.Polarity = param.term == 1000130 ? "+" : "-";
            break;
          case 1000504:
            if (first(kBasePeakMz) && !absent) scan.BasePeakMZ = number(param);
            break;
          case 1000505:
            if (first(kBasePeakIntensity) && !absent) scan.BasePeakIntensity = number(param);
            break;
          case 1000285:
            if (first(kTotalIonCurrent) && !absent)
              scan.TotalIonCount = roundedCount(number(param));
            break;
        }
        break;
      case Place::kScan:
        if (param.term == 1000016 && first(kStartTime) && !absent) {
          // The unit scales the value; e.g. 2.5 with unit UO:0000031 gives 150 and with UO:0000032
          // gives 9000, while any other unit, or none, leaves it as it is.
          const double factor = param.unit == "UO:0000031"   ? 60
                                : param.unit == "UO:0000032" ? 3600
                                                             : 1;
          scan.RETNtime = number(param) * factor;
        }
        break;
      case Place::kIsolationWindow:
        if (param.term == 1000827 && first(kIsolationTarget) && !absent) {
          isolationTarget_ = number(param);
        }
        break;
      case Place::kSelectedIon:
        switch (param.term) {
          case 1000744:
            if (first(kSelectedMz) && !absent) selectedMz_ = number(param);
            break;
          case 1000042:
            if (first(kPeakIntensity) && !absent) scan.PrecursorIntensity = number(param);
            break;
          case 1000041:
            if (first(kCharge) && !absent) charge_ = integer(param.value);
            break;
          case 1000633:
            if (first(kPossibleCharge) && !absent) possibleCharge_ = integer(param.value);
            break;
        }
        break;
      case Place::kActivation: {
        // Only the four listed terms claim the kind, so an unlisted activation term placed before
        // them does not block a later listed one.
        const char* type = param.term == 1000133   ? "CID"
                           : param.term == 1000422 ? "HCD"
                           : param.term == 1000598 ? "ETD"
                           : param.term == 1000250 ? "ECD"
                                                   : nullptr;
        if (type != nullptr && first(kActivationType)) scan.FragType = type;
        break;
      }
      case Place::kArray:
        arrayTerm(param.term);
        break;
      default:
        break;
    }
  }

  // Sorts one term of the open binary array into its kind or format. The first kind term, the
  // first numpress term and the first value-type term each win, and zlib, once set, stays set.
  void arrayTerm(int32_t term) {
    using Numpress = ArrayFormat::Numpress;
    using Type = ArrayFormat::Type;
    switch (term) {
      case 1000514:
      case 1000515:
        if (arrayKind_ == 0) arrayKind_ = term;
        break;
      case 1000574:
        format_.zlib = true;
        break;
      case 1002312:
      case 1002313:
      case 1002314:
      case 1002746:
      case 1002747:
      case 1002748:
        if (format_.numpress == Numpress::kNone) {
          // Each numpress term is an offset into one of two runs of three. E.g. 1002747 gives base
          // 1, which is kPositiveInteger, and because it comes from the second run it also turns
          // on zlib.
          const int32_t base = term >= 1002746 ? term - 1002746 : term - 1002312;
          format_.numpress = base == 0   ? Numpress::kLinear
                             : base == 1 ? Numpress::kPositiveInteger
                                         : Numpress::kShortLoggedFloat;
        }
        format_.zlib = format_.zlib || term >= 1002746;
        break;
      case 1000521:
      case 1000523:
      case 1000519:
      case 1000522:
        if (format_.type == Type::kNone) {
          format_.type = term == 1000521   ? Type::kFloat32
                         : term == 1000523 ? Type::kFloat64
                         : term == 1000519 ? Type::kInt32
                                           : Type::kInt64;
        }
        break;
    }
  }

  // Opens the next table slot and resets every per-spectrum field, so nothing from the previous
  // spectrum carries into this one. mz_ and intensity_ start with an unused element 0, matching
  // the table's arrays.
  void startSpectrum(const XmlAttributes& attributes) {
    ++spectra_;
    state_.LScanTable.emplace_back();
    state_.LScanIndex = static_cast<int64_t>(state_.LScanTable.size()) - 1;
    spectrumOpen_ = true;
    id_ = attribute(attributes, "id");
    std::fill(std::begin(seen_), std::end(seen_), false);
    scans_ = precursors_ = selectedIons_ = 0;
    msLevel_.reset();
    ms1Spectrum_ = false;
    isolationTarget_.reset();
    selectedMz_.reset();
    charge_.reset();
    possibleCharge_.reset();
    spectrumRef_.clear();
    mz_.assign(1, 0.0);
    intensity_.assign(1, 0.0);
    mzRead_ = intensityRead_ = false;
    LTscan& scan = state_.LScanTable.back();
    const std::string_view length = attribute(attributes, "defaultArrayLength");
    if (!isAbsent(length)) scan.Peakscount = integer(length);
    // Scanno comes from the id's digits when it has them, else from index + 1. E.g. the id
    // "controllerType=0 controllerNumber=1 scan=42" gives 42, and an id with no such key at index
    // 7 gives 8.
    const std::string_view digits = scanNumberDigits(id_);
    const std::string_view index = attribute(attributes, "index");
    if (!digits.empty()) {
      scan.Scanno = integer(digits);
    } else if (!isAbsent(index)) {
      const int32_t position = integer(index);
      // index + 1 must be an integer too
      if (position == INT32_MAX) fail("'" + std::string(index) + "' is not a valid integer value");
      scan.Scanno = position + 1;
    }
    // One step a spectrum; their number is not known in one pass, the file's size is.
    const size_t maximum = std::min<size_t>(file_->fileSize() >> 10, INT32_MAX);
    host_.progress(static_cast<int>(std::min(file_->fileBytesRead() >> 10, maximum)),
                   static_cast<int>(maximum));
    host_.processPendingMessages();
  }

  void startArray(const XmlAttributes& attributes) {
    format_ = ArrayFormat{};
    arrayKind_ = 0;
    base64_.clear();
    const std::string_view length = attribute(attributes, "arrayLength");
    // Without arrayLength, the spectrum's defaultArrayLength, as stored in Peakscount, is used.
    arrayLength_ = isAbsent(length) ? state_.LScanTable.back().Peakscount : integer(length);
  }

  void endArray() {
    // Only the first m/z array and the first intensity array are decoded. An array with no kind
    // term keeps arrayKind_ at 0 and is skipped.
    const bool isMz = arrayKind_ == 1000514 && !mzRead_;
    const bool isIntensity = arrayKind_ == 1000515 && !intensityRead_;
    if (!isMz && !isIntensity) return;  // another array, or a later one of the same kind
    try {
      decoder_.decode(base64_, format_, arrayLength_, isMz ? mz_ : intensity_);
    } catch (const Error& e) {
      failPeaks(e.message());
    }
    (isMz ? mzRead_ : intensityRead_) = true;
  }

  [[noreturn]] void failPeaks(const std::string& reason) {
    // Peak errors name the spectrum but not a line.
    throw Error("spectrum \"" + id_ + "\": cannot decode peaks: " + reason, SourcePlace{path_, 0});
  }

  void endSpectrum() {
    LTscan& scan = state_.LScanTable.back();
    // Explicit values win. The level falls back to 1 when a 1000579 term was seen, else to 0. The
    // precursor m/z falls back to the isolation target, then to 0. The charge falls back to the
    // value of 1000633, then to 0.
    scan.MSLevel = msLevel_.value_or(ms1Spectrum_ ? 1 : 0);
    scan.PrecursorMZ = selectedMz_.value_or(isolationTarget_.value_or(0));
    scan.PrecursorCharge = charge_.value_or(possibleCharge_.value_or(0));
    // Peaks are stored only when both arrays were read and agree in length; otherwise the slot's
    // arrays stay as emplace_back left them. The error message subtracts the unused element 0 from
    // each size.
    if (mzRead_ && intensityRead_) {
      if (mz_.size() != intensity_.size()) {
        failPeaks("an m/z array of " + std::to_string(mz_.size() - 1) +
                  " values and an intensity array of " + std::to_string(intensity_.size() - 1));
      }
      scan.PeakMZ = std::move(mz_);
      scan.PeakIntensity = std::move(intensity_);
    }
    // Runs after the peak check because failPeaks still needs id_, which linkParent moves out.
    linkParent(scan);
    spectrumOpen_ = false;
  }

  void linkParent(LTscan& scan) {
    // A spectrum with a level below 1 gets no parent and enters neither chain_ nor ids_.
    if (scan.MSLevel < 1) return;
    // A spectrumRef that names an earlier spectrum with a level takes precedence over the level
    // chain.
    const auto named = spectrumRef_.empty() ? ids_.end() : ids_.find(spectrumRef_);
    if (named != ids_.end()) {
      scan.ParentScan = named->second;
    } else {
      // The latest earlier spectrum of a lower level: the chain holds, from the bottom,
      // the latest spectrum of each level below every later one.
      const auto lower = std::lower_bound(chain_.begin(), chain_.end(), scan.MSLevel,
                                          [](const std::pair<int32_t, int32_t>& entry,
                                             int32_t level) { return entry.first < level; });
      // lower_bound finds the first chain entry at or above this level, so the entry before it, if
      // any, is the latest lower-level spectrum; e.g. with the chain (1,10),(2,11), a level-2 scan
      // 12 gets parent 10.
      if (lower != chain_.begin()) scan.ParentScan = std::prev(lower)->second;
    }
    while (!chain_.empty() && chain_.back().first >= scan.MSLevel) chain_.pop_back();
    // Entries at or above this level are dropped first, which keeps the levels strictly rising; in
    // the example the chain becomes (1,10),(2,12).
    chain_.emplace_back(scan.MSLevel, scan.Scanno);
    // A later spectrum with the same id replaces the earlier entry.
    ids_.insert_or_assign(std::move(id_), scan.Scanno);  // the spectrum ends here
  }

  ConverterState& state_;
  const std::string& path_;
  Host& host_;
  XmlReader xml_;
  const core::InputStream* file_ = nullptr;  // while read() runs
  std::vector<Place> places_;
  // Stored terms of each parameter group, by id.
  std::unordered_map<std::string, std::vector<StoredTerm>> groups_;
  // The group whose cvParams are being stored, pointing into groups_.
  std::vector<StoredTerm>* group_ = nullptr;
  std::unordered_map<std::string, int32_t> ids_;    // Scanno by id, of spectra with a level
  std::vector<std::pair<int32_t, int32_t>> chain_;  // (level, Scanno), levels rising
  // Counts every spectrum element, which is what scans() reports.
  int64_t spectra_ = 0;
  int64_t lines_ = 0;

  // The open spectrum.
  bool spectrumOpen_ = false;
  std::string id_;
  // Indexed by Kind; an entry is true once the first term of that kind has been taken.
  bool seen_[kKindCount] = {};
  // How many scan, precursor and selectedIon elements the open spectrum has had so far; see
  // childPlace.
  int scans_ = 0;
  int precursors_ = 0;
  int selectedIons_ = 0;
  std::optional<int32_t> msLevel_;
  bool ms1Spectrum_ = false;
  std::optional<double> isolationTarget_;
  std::optional<double> selectedMz_;
  std::optional<int32_t> charge_;
  std::optional<int32_t> possibleCharge_;
  std::string spectrumRef_;
  std::vector<double> mz_;  // element 0 unused, as in the table
  std::vector<double> intensity_;
  bool mzRead_ = false;
  bool intensityRead_ = false;

  // The open binary data array.
  ArrayFormat format_;
  int32_t arrayKind_ = 0;
  // The value count handed to the decoder.
  int64_t arrayLength_ = 0;
  std::string base64_;
  ArrayDecoder decoder_;
};

}  // namespace

// All occurrences of one key are tried before the next key, so "index=3 scan=7" gives "7". A key
// inside a longer word, as in "xscan=5", is skipped. The digits stop at the first non-digit, so
// "scan=12a" gives "12".
std::string_view scanNumberDigits(std::string_view id) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (const std::string_view key : {"scan=", "scanId=", "spectrum=", "index="}) {
    for (size_t at = id.find(key); at != std::string_view::npos; at = id.find(key, at + 1)) {
      const size_t first = at + key.size();
      const bool isKey = at == 0 || id[at - 1] == ' ';
      if (!isKey || first >= id.size() || !isDigit(id[first])) continue;
      size_t end = first;
      while (end < id.size() && isDigit(id[end])) ++end;
      return id.substr(first, end - first);
    }
  }
  return {};
}

void LoadMZML(ConverterState& state, const std::string& path, Host& host) {
  loadDocument<MzmlReader>(state, path, host, "Loading MZML file");
}

}  // namespace orbenal::convert
