/*
 * Tests the noise-profiling chain. `CreateUberscan` bins peak m/z values from MGF/MGX files within
 * a tolerance and counts observations and scans. Later steps turn counts into percentages, keep
 * the most frequent bins and move qualifying bins to the exclusion list. `FindPersistentPeaks`
 * runs the whole chain and its log is checked line by line. `BinIndex` is checked against a plain
 * linear search that opens bins in order.
 */
#include "noise/noise_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/error.h"
#include "core/numbers.h"
#include "noise/bin_index.h"
#include "support/test_support.h"

namespace orbenal::noise {
namespace {

using test::RecordingHost;
using test::TempDir;
using Lines = std::vector<std::string>;

// n scans, each with the given peak lines.
std::string scans(int n, const Lines& peaks, const std::string& keys = "") {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += "BEGIN IONS\n" + keys + test::joinLines(peaks, "\n") + "END IONS\n";
  return text;
}

FilterSettings cutoff(const char* n) {
  FilterSettings settings;
  settings.EPersistentCutoff = n;
  return settings;
}

TEST(FindPersistentPeaks, LogsEveryStepAndListsTheTopBins) {
  TempDir dir;
  // 8 scans in a plus 13 in b make 21. 445.15 joins the 445.12 bin (8 + 12 = 20, 95 %), 300 has 8
  // (38 %), and the MS scan's 500 peak is not binned.
  const std::string a = dir.write("a.mgf", scans(8, {"445.12 100", "300 5"}));
  const std::string b =
      dir.write("b.mgx", scans(12, {"445.15 100"}) + "BEGIN IONS\nMS LEVEL=1\n500 1\nEND IONS\n");
  NoiseState noise;
  RecordingHost host;
  FindPersistentPeaks(noise, cutoff("100"), 0.05f, {a, b}, host);
  EXPECT_EQ(host.lines, (Lines{a,
                               "Counted: 8 scans in this file",
                               "Out of which, 0 are MS level scans.",
                               "file done",
                               b,
                               "Counted: 13 scans in this file",
                               "Out of which, 1 are MS level scans.",
                               "file done",
                               "Uberscan created with 2 peaks",
                               "From a total of 21 scans",
                               "Uberscan created",
                               "Uberscan percentages calculated",
                               "Uberpercentage calculated",
                               "Uberscan sorted",
                               "Uberscan sorted",
                               "Uberscan Extended",
                               "0\t445.12\tobs: \t20\t95 %  \t",
                               "1\t300\tobs: \t8\t38 %  \t",
                               "Noise-profiling complete",
                               "Top uber peaks listed",
                               "Noise profile created"}));
  ASSERT_EQ(noise.Chart.size(), 2u);
  EXPECT_EQ(noise.Chart[0].mz, 300);  // ascending m/z
  EXPECT_EQ(noise.Chart[1].percentage, 95);
}

TEST(CreateUberscan, CountsScansAndPeaksAsTheFileLines) {
  struct Case {
    const char* name;
    std::string text;
    int64_t total;
    Lines bins;  // m/z and observations
  };
  // Each case lists the expected scan total and bins as "m/z:observations".
  const Case cases[] = {
      {"one m/z in each of 10 scans", scans(10, {"445.12 100"}), 10, {"445.12:10"}},
      {"MS LEVEL=2 lines count the scans when more than one",
       scans(3, {"200 1"}, "MS LEVEL=2\n") + scans(2, {"300 1"}, "MS LEVEL=1\n"),
       3,
       {"200:3"}},
      {"a single MS LEVEL=2 line: the markers count",
       scans(1, {"200 1"}, "MS LEVEL=2\n") + scans(3, {}),
       4,
       {"200:1"}},
      {"tolerance: 445.15 joins 445.12, 445.2 does not",
       scans(1, {"445.12 1", "445.15 1", "445.2 1"}),
       1,
       {"445.12:2", "445.2:1"}},
      {"bare numbers, keys, comments and colons are no peaks",
       scans(1, {"445.12", "A=1 2", "#1 2", "1:2 3", "  ", "END IONS"}),
       1,
       {}},
      {"tab-separated fields, blanks around kept", scans(1, {"\t 445.12 \t100"}), 1, {"445.12:1"}},
      {"peak lines between scans count, not before the first",
       "100 1\nBEGIN IONS\nEND IONS\n200 1\n",
       1,
       {"200:1"}},
      {"markers with blanks and tabs", " BEGIN IONS\t\n200 1\n", 1, {"200:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    NoiseState noise;
    RecordingHost host;
    CreateUberscan(noise, 0.05f, {dir.write("in.mgf", c.text)}, host);
    EXPECT_EQ(noise.ProfileScanTotal, c.total);
    Lines bins;
    for (size_t i = 0; i < noise.Uberscan.Peak.size(); ++i) {
      bins.push_back(core::patternText(noise.Uberscan.Peak[i], 4) + ":" +
                     std::to_string(noise.Uberscan.observations[i]));
    }
    EXPECT_EQ(bins, c.bins);
  }
}

TEST(CreateUberscan, AnMzThatIsNoNumberEndsTheProfileWithFileAndLine) {
  TempDir dir;
  const std::string path = dir.write("in.mgf", "BEGIN IONS\n200 1\nabc def\n");
  NoiseState noise;
  RecordingHost host;
  try {
    CreateUberscan(noise, 0.05f, {path}, host);
    ADD_FAILURE();
  } catch (const Error& e) {
    // The message gives the file and the line number of the bad m/z.
    EXPECT_EQ(std::string(e.what()), path + ":3: 'abc' is not a valid floating point value");
  }
  // The 200 peak binned before the bad line stays in the uberscan.
  EXPECT_EQ(noise.Uberscan.Peak.size(), 1u);
  EXPECT_THROW(CreateUberscan(noise, 0.05f, {dir.file("missing.mgf")}, host), Error);
}

// The binning as first written: every bin in the order opened.
std::vector<std::pair<float, int64_t>> literalBins(const std::vector<float>& mzs, float tolerance) {
  // Each m/z joins the first earlier bin within tolerance, with the distance computed in double
  // then rounded to single, or opens a new bin.
  std::vector<std::pair<float, int64_t>> bins;
  for (float mz : mzs) {
    bool found = false;
    for (auto& [peak, observations] : bins) {
      if (core::toSingle(std::fabs(static_cast<double>(peak) - mz)) <= tolerance) {
        ++observations;
        found = true;
        break;
      }
    }
    if (!found) bins.emplace_back(mz, 1);
  }
  return bins;
}

TEST(BinIndex, GivesTheBinsOfTheLinearSearch) {
  std::mt19937 random(21);
  // A negative tolerance never joins bins, zero joins only equal values, and 3.0e38 joins
  // everything into the first bin.
  const float tolerances[] = {0.05f, 0.01f, 1.0f, 0.0f, -1.0f, 1e-30f, 3.0e38f};
  for (float tolerance : tolerances) {
    for (int round = 0; round < 40; ++round) {
      std::vector<float> mzs(500);
      // Odd rounds crowd 500 values into 100 to 103, so most of them fall within tolerance of
      // several bins.
      std::uniform_real_distribution<float> spread(100, round % 2 ? 103 : 1000);
      for (float& mz : mzs)
        mz = random() % 4 == 0 ? std::round(spread(random) * 20) / 20 : spread(random);
      std::vector<float> peaks;
      std::vector<int64_t> observations;
      BinIndex index(tolerance);
      for (float mz : mzs) {
        const BinIndex::Lookup lookup = index.prepare(mz);
        // A negative result means no bin is within tolerance, and the same lookup then registers
        // the new bin at its index.
        const int64_t bin = index.find(lookup, peaks);
        if (bin >= 0) {
          ++observations[static_cast<size_t>(bin)];
        } else {
          index.add(lookup, static_cast<uint32_t>(peaks.size()));
          peaks.push_back(mz);
          observations.push_back(1);
        }
      }
      const auto expected = literalBins(mzs, tolerance);
      ASSERT_EQ(peaks.size(), expected.size()) << tolerance;
      for (size_t i = 0; i < peaks.size(); ++i) {
        ASSERT_EQ(peaks[i], expected[i].first);
        ASSERT_EQ(observations[i], expected[i].second);
      }
    }
  }
}

TEST(SortUberscan, KeepsTheCutoffPlusOneMostFrequentInFirstMetOrder) {
  struct Case {
    const char* cutoff;
    std::vector<float> kept;
  };
  const Case cases[] = {
      {"100", {2, 4, 1, 3}}, {"2147483647", {2, 4, 1, 3}}, {"1", {2, 4}}, {"0", {2}}, {"-1", {}}};
  for (const Case& c : cases) {
    NoiseState noise;
    noise.Uberscan.Peak = {1, 2, 3, 4};
    noise.Uberscan.observations = {5, 9, 5, 9};
    noise.Uberscan.Percentage = {50, 90, 50, 90};
    RecordingHost host;
    SortUberscan(noise, cutoff(c.cutoff), host);
    EXPECT_EQ(noise.Uberscan.Peak, c.kept) << c.cutoff;
    EXPECT_EQ(host.lines, Lines{"Uberscan sorted"});
  }
  NoiseState noise;
  noise.Uberscan.Peak = {1};
  noise.Uberscan.observations = {1};
  noise.Uberscan.Percentage = {1};
  RecordingHost host;
  try {
    // A cutoff of -2 throws "Range check error" and leaves the bins empty.
    SortUberscan(noise, cutoff("-2"), host);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Range check error");
  }
  EXPECT_TRUE(noise.Uberscan.Peak.empty());
}

TEST(CalculateUberPercentage, RoundsHalvesToEven) {
  NoiseState noise;
  noise.ProfileScanTotal = 8;
  noise.Uberscan.observations = {1, 3, 16};
  RecordingHost host;
  CalculateUberPercentage(noise, host);
  // For 8 scans, 1 gives 12.5 → 12, 3 gives 37.5 → 38, and 16 gives 200, which is not capped at
  // 100.
  EXPECT_EQ(noise.Uberscan.Percentage, (std::vector<int64_t>{12, 38, 200}));
}

TEST(ProfileToExclusion, MovesTheQualifyingBinsButTheLastAsTickedNoise) {
  NoiseState noise;
  noise.Uberscan.Peak = {101, 102, 103, 104};
  // With default settings 101 and 103 are moved, 102 at 49 % is not, and 104, the last qualifying
  // bin, stays.
  noise.Uberscan.Percentage = {50, 49, 70, 90};
  noise.Uberscan.observations = {5, 5, 5, 5};
  ExtendUberscan(noise);
  lists::PeakListState list;
  list.PeakList.push_back({false, 500, "old", false, true, "G"});
  lists::clearGrid(list);  // "Clear file selection": the list itself stays
  FilterSettings settings;
  RecordingHost host;
  ProfileToExclusion(noise, settings, list, host);
  ProfileToExclusion(noise, settings, list, host);  // twice: added twice
  // The old entry plus two bins from each of the two calls makes 5 entries.
  ASSERT_EQ(list.PeakList.size(), 5u);
  const lists::Tpeaklist& moved = list.PeakList[1];
  EXPECT_TRUE(moved.Selected && moved.RemovePeak && !moved.KeepPeak);
  EXPECT_EQ(moved.Peak, 101);
  EXPECT_EQ(moved.Annotation, "NOISE");
  EXPECT_EQ(moved.Group, "NOISE");
  EXPECT_EQ(list.PeakList[2].Peak, 103);
  // The grid is rebuilt from the list after the clear, so the old entry gets a row again.
  ASSERT_EQ(list.Grid.size(), 5u);  // one row per entry, no empty rows
  EXPECT_FALSE(list.Grid[0].selected);
  EXPECT_TRUE(list.Grid[1].selected && list.Grid[1].rejector);
  EXPECT_EQ(host.lines, (Lines{"Peaks moved to exclusion list", "Peaks moved to exclusion list"}));

  NoiseState none;
  // An empty profile adds no entries.
  ProfileToExclusion(none, settings, list, host);
  EXPECT_EQ(list.PeakList.size(), 5u);
}

TEST(BPersistentClick, HintsWhenNoFileIsListed) {
  NoiseState noise;
  RecordingHost host;
  // With no files listed, only the hint is shown and nothing is profiled.
  BPersistentClick(noise, FilterSettings{}, 0.05f, {}, host);
  EXPECT_EQ(host.lines, Lines{"[message] Hint: You have not selected any MGF files."});
}

}  // namespace
}  // namespace orbenal::noise
