// Inputs whose sizes an adversary picks: a few megabytes that a step quadratic in its
// input, or memory sized from what the input merely suggests, would turn into minutes
// or gigabytes. Each runs in a child process against a budget of processor time (and,
// outside sanitizer builds, of address space) many times what the work needs, so that
// the checks cannot flake, yet far below what the quadratic step took.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "convert/post_processing.h"
#include "core/text.h"
#include "filter/statistics.h"
#include "lists/apply.h"
#include "lists/peak_list.h"
#include "mgf/merge.h"
#include "mgf/reader.h"
#include "mgf/repair.h"
#include "support/test_support.h"

namespace orbenal {
namespace {

using test::RecordingHost;
using test::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // shadow memory takes terabytes of address space
#else
constexpr bool kSanitized = false;
#endif

struct Budget {
  double seconds;    // processor time, user and system
  size_t megabytes;  // address space
};

// Runs work in a child process within the budget; returns what went wrong, or "".
std::string withinBudget(const Budget& budget, const std::function<void()>& work) {
  const test::ChildOutcome outcome = test::runInChild(
      [&budget] {
        const auto seconds = static_cast<rlim_t>(budget.seconds) + 2;
        const rlimit cpu{seconds, seconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        if (!kSanitized) {
          const rlim_t bytes = static_cast<rlim_t>(budget.megabytes) << 20;
          const rlimit space{bytes, bytes};
          ::setrlimit(RLIMIT_AS, &space);
        }
      },
      work);
  if (!outcome.message.empty()) return "threw: " + outcome.message;
  if (!WIFEXITED(outcome.status))
    return "killed by signal " + std::to_string(WTERMSIG(outcome.status));
  if (outcome.seconds > budget.seconds) return "took " + std::to_string(outcome.seconds) + " s";
  return "";
}

std::string crOnlyLines() { return std::string(4 << 20, '\r'); }

// Repair of a file of the text, its output name answered.
std::function<void()> repairing(const TempDir& dir, const std::string& text) {
  const std::string input = dir.write("input.mgf", text);
  return [&dir, input] {
    RecordingHost host;
    host.saveAnswers = {dir.file("fixed")};
    mgf::FileRepair(input, host);
  };
}

// A survey (or parent) scan of many peaks and many scans that point at it, none near a
// peak, so that a walk per scan visits every peak.
constexpr size_t kSurveyPeaks = 1000000;
constexpr size_t kChildren = 100000;

// An MS/MS scan whose isotope correction looks at the survey: precursor 500, charge 2,
// any peak above 1000 counts.
void isotopeScan(convert::LTscan& scan, int32_t survey) {
  scan.MSLevel = 2;
  scan.ParentScan = survey;
  scan.PrecursorMZ = 500;
  scan.PrecursorCharge = 2;
  scan.PrecursorIntensity = 100;
}

struct Case {
  const char* name;
  Budget budget;
  std::function<std::function<void()>(const TempDir&)> prepare;  // files here, work in the child
};

const Case kCases[] = {
    {"repair of 4 MB of lines ended by CR alone",
     {10, 1024},
     [](const TempDir& dir) { return repairing(dir, crOnlyLines()); }},
    {"merge of 4 MB of lines ended by CR alone",
     {10, 1024},
     [](const TempDir& dir) {
       const std::string input = dir.write("cr.mgf", crOnlyLines());
       return [input] {
         RecordingHost host;
         mgf::MergeFiles({input}, host);
       };
     }},
    {"peak list of 4 MB of lines ended by CR alone",
     {10, 1024},
     [](const TempDir&) {
       return [] {
         std::vector<lists::Tpeaklist> list;
         lists::parsePeakList(list, crOnlyLines(), "list");
       };
     }},
    {"repair of 40 MB of lines that are no numbers",
     {10, 1024},
     [](const TempDir& dir) {
       std::string text;
       for (int i = 0; i < 10000000; ++i) text += "a b\n";
       return repairing(dir, text);
     }},
    {"MGF whose first 4 MB are scan markers and the rest comments",
     {10, 1024},
     [](const TempDir& dir) {
       std::string text;
       while (text.size() < (4u << 20)) text += "BEGIN IONS\n";
       std::string comments(60 << 20, '#');
       for (size_t i = 1; i < comments.size(); i += 2) comments[i] = '\n';
       text += comments;
       const std::string input = dir.write("markers.mgf", text);
       return [input] {
         FilterState state;
         RecordingHost host;
         mgf::LoadMGX(state, input, host);
       };
     }},
    {"250,000 peaks at one m/z against 250,000 ticked entries there",
     {10, 1024},
     [](const TempDir&) {
       return [] {
         lists::PeakListState list;
         list.PeakList.assign(250000, {true, 500.0f, "x", false, true, ""});
         list.Grid.clear();
         FilterState state;
         GTScan& scan = state.ScanTable.emplace_back();
         for (uint32_t k = 0; k < 250000; ++k) {
           AddPeakSlot(state, scan, kFirstPeakSlot + k, 500.0f, 1000.0f);
         }
         FilterSettings settings;
         settings.RbNoScanLevelExclusion = false;
         settings.RbSExclusionAll = true;
         lists::fillGrid(list, true, 0);
         RecordingHost host;
         lists::InExcludePeaks(state, settings, list, host);
         if (!state.ScanTable[0].ScanRejected) throw std::runtime_error("not rejected");
       };
     }},
    {"precursor intensities: one parent of 10^6 peaks, 10^5 children",
     {10, 1024},
     [](const TempDir&) {
       return [] {
         FilterState state;
         GTScan& ms = state.ScanTable.emplace_back();
         ms.MSlevel = 1;
         ms.finnegan = "1";
         for (uint32_t k = 0; k < kSurveyPeaks; ++k) {
           AddPeakSlot(state, ms, kFirstPeakSlot + k, 100.0f + 1e-4f * static_cast<float>(k),
                       5000.0f);
         }
         state.ScanTable.resize(1 + kChildren);
         for (size_t n = 1; n <= kChildren; ++n) {
           state.ScanTable[n].precursorMZ = 600.0f;
           state.ScanTable[n].MS1parent = 1;
         }
         RecordingHost host;
         filter::RecreateIntensities(state, host);
       };
     }},
    {"isotope correction: one survey of 10^6 peaks, 10^5 scans",
     {10, 1024},
     [](const TempDir&) {
       return [] {
         convert::ConverterState state;
         state.LScanTable.resize(2 + kChildren);
         convert::LTscan& survey = state.LScanTable[1];
         survey.Scanno = 1;
         survey.MSLevel = 1;
         for (size_t k = 0; k < kSurveyPeaks; ++k) {
           survey.PeakMZ.push_back(100.0 + 1e-4 * static_cast<double>(k));
           survey.PeakIntensity.push_back(5000);
         }
         for (size_t s = 2; s < state.LScanTable.size(); ++s) isotopeScan(state.LScanTable[s], 1);
         RecordingHost host;
         convert::IsotopeCorrection(state, host);
       };
     }},
    {"isotope correction: scan numbers that share one bucket of a hash map",
     {10, 1024},
     [](const TempDir&) {
       return [] {
         // The bucket count a standard hash map ends with for this many numbers; every
         // multiple of it falls in the same bucket.
         constexpr size_t kSurveys = 40000;
         std::unordered_map<int32_t, size_t> probe;
         for (size_t i = 0; i <= kSurveys; ++i) probe[static_cast<int32_t>(i)] = i;
         const size_t buckets = probe.bucket_count();
         convert::ConverterState state;
         state.LScanTable.resize(1 + kSurveys);
         for (size_t i = 1; i <= kSurveys; ++i) {
           state.LScanTable[i].Scanno = static_cast<int32_t>(i * buckets);
           state.LScanTable[i].MSLevel = 1;
         }
         for (size_t k = 0; k < 3 * kChildren; ++k) {
           isotopeScan(state.LScanTable.emplace_back(),
                       static_cast<int32_t>((1 + k % kSurveys) * buckets));
         }
         RecordingHost host;
         convert::IsotopeCorrection(state, host);
       };
     }},
};

TEST(AdversarialSizes, EachInputStaysWithinItsBudget) {
  for (const Case& c : kCases) {
    TempDir dir;
    const std::function<void()> work = c.prepare(dir);
    EXPECT_EQ(withinBudget(c.budget, work), "") << c.name;
  }
}

double processorSecondsOf(const std::function<void()>& work) {
  const auto seconds = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return test::processorSeconds(usage);
  };
  const double before = seconds();
  work();
  return seconds() - before;
}

TEST(AdversarialSizes, ALineAsLongAsTheFileCostsWhatReadingItWholeDoes) {
  // Text read in pieces cut at line ends: one line of 128 MB costs a small multiple of
  // reading the file into memory at once, not time that grows with its square (five
  // times as much before). Measured against each other, the two hold on a slow machine;
  // the sanitizers' cost differs too much between the two to compare them.
  if (kSanitized) GTEST_SKIP() << "the sanitizers weigh the two readings differently";
  TempDir dir;
  const std::string line = dir.write("line.txt", std::string(128 << 20, '7'));
  size_t read = 0;
  const double whole = processorSecondsOf([&] { read = core::readFileBytes(line).size(); });
  EXPECT_EQ(read, 128u << 20);
  const double inPieces = processorSecondsOf([&] {
    core::TextPieces pieces(line);
    read = 0;
    for (std::string_view piece; pieces.next(piece);) read += piece.size();
  });
  EXPECT_EQ(read, 128u << 20);
  EXPECT_LT(inPieces, 5 * whole + 0.2) << "reading it whole: " << whole << " s";
}

}  // namespace
}  // namespace orbenal
