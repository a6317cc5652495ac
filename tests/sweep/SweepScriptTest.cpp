// scripts/sweep from outside: a sweep on this machine, continued after a stop or damage, with a
// failing run, stopped by a signal, as Slurm array tasks run by hand, over GNU Parallel's ssh
// login file naming this machine, and over a real sshd beside a host that cannot be reached. Every result is compared
// with runs of morvex made by hand with the same settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "SweepFixture.h"
#include "SweepServices.h"
#include "study/output/BandChart.h"
#include "study/output/ChartCanvas.h"
#include "study/output/ChartPicture.h"
#include "sweep/SweepDir.h"
#include "sweep/SweepRecord.h"

using namespace sweep_test;

namespace {

// The six runs made by hand, in the sweep's order: the rates, and for each the seeds 1..3.
const std::vector<SHandRun>& HandRuns() {
  static const std::vector<SHandRun> vRuns = [] {
    std::vector<SHandRun> v;
    for (const std::string& strRate : kRates) {
      for (int iSeed = 1; iSeed <= SEEDS; ++iSeed) v.push_back(RunByHand(strRate, iSeed));
    }
    return v;
  }();
  return vRuns;
}

// summary.csv of OUTDIR: a row per run in order, swept values first, each run's summary equal
// to its run made by hand but for the wall time, then its id and status 0.
void ExpectSummaryOfHandRuns(const std::string& strOutdir) {
  const auto vRows = ReadCsv(strOutdir + "/summary.csv");
  ASSERT_EQ(vRows.size(), static_cast<size_t>(RUNS) + 1);
  EXPECT_EQ(vRows[0][0], "Human/InfectionRate");
  EXPECT_EQ(vRows[0][1], "Study/Seed");
  EXPECT_EQ(std::vector<std::string>(vRows[0].begin() + SUMMARY_FIRST, vRows[0].end()),
            SplitLine("seed,humans,cities,ticks,peak_sick,peak_tick,ever_infected,dead,interrupted,wall_seconds,"
                      "vaccinated,r0,generation_ticks,home_share,work_share,way_share,loaded_from_tick,run,status"));
  for (int r = 0; r < RUNS; ++r) {
    const auto& vRow = vRows[static_cast<size_t>(r) + 1];
    ASSERT_EQ(vRow.size(), vRows[0].size()) << "run " << r;
    EXPECT_EQ(vRow[0], kRates[static_cast<size_t>(r / SEEDS)]);
    EXPECT_EQ(vRow[1], std::to_string(r % SEEDS + 1));
    EXPECT_EQ(GatheredSummary(vRow), WithoutWallTime(HandRuns()[static_cast<size_t>(r)].vSummary, 9)) << "run " << r;
    char szId[8];
    snprintf(szId, sizeof(szId), "%04d", r);
    EXPECT_EQ(vRow[vRow.size() - 2], szId);
    EXPECT_EQ(vRow.back(), "0");
  }
}

// aggregate.csv: per rate and tick the median, 5th and 95th percentile of the hand runs' sick and
// dead, interpolated between the closest of their three values.
void ExpectAggregateOfHandRuns(const std::string& strOutdir) {
  const auto vRows = ReadCsv(strOutdir + "/aggregate.csv");
  ASSERT_FALSE(vRows.empty());
  // The percentiles spelt as in settings.csv.
  EXPECT_EQ(vRows[0], SplitLine("Human/InfectionRate,tick,cycle,runs,sick_median,sick_p5,sick_p95,dead_median,"
                                "dead_p5,dead_p95"));
  const auto& vHeader = HandRuns()[0].vTimeSeries[0];
  const size_t uSick = static_cast<size_t>(std::find(vHeader.begin(), vHeader.end(), "sick") - vHeader.begin());
  const size_t uDead = static_cast<size_t>(std::find(vHeader.begin(), vHeader.end(), "dead") - vHeader.begin());
  const size_t uTicks = HandRuns()[0].vTimeSeries.size() - 1;
  ASSERT_EQ(vRows.size(), 1 + kRates.size() * uTicks);
  for (size_t c = 0; c < kRates.size(); ++c) {
    for (size_t t = 0; t < uTicks; ++t) {
      const auto& vRow = vRows[1 + c * uTicks + t];
      ASSERT_EQ(vRow.size(), 10u);
      EXPECT_EQ(vRow[0], kRates[c]);
      EXPECT_EQ(vRow[1], std::to_string(t));
      EXPECT_EQ(vRow[2], std::to_string(t / 8));  // 2 s cycles of 4 ticks a second
      EXPECT_EQ(vRow[3], "3");
      for (size_t uColumn : {uSick, uDead}) {
        std::vector<double> v;
        for (int s = 0; s < SEEDS; ++s) {
          v.push_back(std::stod(HandRuns()[c * SEEDS + static_cast<size_t>(s)].vTimeSeries[t + 1][uColumn]));
        }
        std::sort(v.begin(), v.end());
        const size_t uFirst = uColumn == uSick ? 4 : 7;
        EXPECT_NEAR(std::stod(vRow[uFirst]), v[1], 1e-3) << "rate " << kRates[c] << " tick " << t;
        EXPECT_NEAR(std::stod(vRow[uFirst + 1]), v[0] + 0.1 * (v[1] - v[0]), 1e-3);
        EXPECT_NEAR(std::stod(vRow[uFirst + 2]), v[1] + 0.9 * (v[2] - v[1]), 1e-3);
      }
    }
  }
}

// Percentile p of the values, interpolated between the two closest ranks.
double Interpolated(std::vector<double> v, double dPercent) {
  std::sort(v.begin(), v.end());
  const double dRank = (static_cast<double>(v.size()) - 1.0) * dPercent / 100.0;
  const size_t uLow = static_cast<size_t>(dRank);
  if (uLow + 1 >= v.size()) return v.back();
  return v[uLow] + (dRank - static_cast<double>(uLow)) * (v[uLow + 1] - v[uLow]);
}

const std::vector<std::string> kFigures = {"r0", "peak_sick", "ever_infected", "dead", "generation_ticks"};

// How a gathered file's header spells its statistics: the endings after the last '_' of its
// columns that name one ("median", "p5", "p95").
std::set<std::string> PercentileSpellings(const std::string& strPath) {
  std::set<std::string> setEndings;
  const auto vRows = ReadCsv(strPath);
  if (vRows.empty()) return setEndings;
  for (const std::string& strColumn : vRows[0]) {
    const std::string strEnding = strColumn.substr(strColumn.rfind('_') + 1);
    if (strEnding == "median" || (strEnding.size() > 1 && strEnding[0] == 'p' && isdigit(strEnding[1]))) {
      setEndings.insert(strEnding);
    }
  }
  return setEndings;
}

// A run's folder in OUTDIR.
std::string RunFolder(const std::string& strOutdir, int iRun) {
  char szId[16];
  snprintf(szId, sizeof(szId), "%04d", iRun);
  return strOutdir + "/runs/" + szId;
}

// settings.csv: a row per rate, its 3 runs, and for each figure the median, 5th and 95th percentile
// of the values in the runs' own summary.csv; a count stays whole where its percentile is.
void ExpectSettingsOfRuns(const std::string& strOutdir) {
  const auto vRows = ReadCsv(strOutdir + "/settings.csv");
  std::string strHeader = "Human/InfectionRate,runs";
  for (const std::string& strFigure : kFigures) {
    strHeader += "," + strFigure + "_median," + strFigure + "_p5," + strFigure + "_p95";
  }
  ASSERT_EQ(vRows.size(), 1 + kRates.size());
  EXPECT_EQ(vRows[0], SplitLine(strHeader));
  for (size_t c = 0; c < kRates.size(); ++c) {
    SCOPED_TRACE("rate " + kRates[c]);
    const auto& vRow = vRows[c + 1];
    ASSERT_EQ(vRow.size(), 2 + 3 * kFigures.size());
    EXPECT_EQ(vRow[0], kRates[c]);
    EXPECT_EQ(vRow[1], std::to_string(SEEDS));
    for (size_t f = 0; f < kFigures.size(); ++f) {
      SCOPED_TRACE(kFigures[f]);
      std::vector<double> vValues;
      for (int s = 0; s < SEEDS; ++s) {
        const auto vSummary = ReadCsv(RunFolder(strOutdir, static_cast<int>(c) * SEEDS + s) + "/summary.csv");
        ASSERT_EQ(vSummary.size(), 2u);
        const size_t uColumn =
            static_cast<size_t>(std::find(vSummary[0].begin(), vSummary[0].end(), kFigures[f]) - vSummary[0].begin());
        ASSERT_LT(uColumn, vSummary[1].size());
        if (!vSummary[1][uColumn].empty()) vValues.push_back(std::stod(vSummary[1][uColumn]));
      }
      // Every run of this world passes the disease on: no figure is left empty.
      ASSERT_EQ(vValues.size(), static_cast<size_t>(SEEDS));
      const std::string* pCells = &vRow[2 + 3 * f];
      EXPECT_NEAR(std::stod(pCells[0]), Interpolated(vValues, 50), 1e-4);
      EXPECT_NEAR(std::stod(pCells[1]), Interpolated(vValues, 5), 1e-4);
      EXPECT_NEAR(std::stod(pCells[2]), Interpolated(vValues, 95), 1e-4);
      if (f != 0 && f != kFigures.size() - 1) {
        std::sort(vValues.begin(), vValues.end());
        EXPECT_EQ(pCells[0], std::to_string(static_cast<long long>(vValues[1]))) << "a count's median";
      }
    }
  }
}

bool IsPng(const std::string& strPath) {
  const std::string strData = ReadFile(strPath);
  return strData.size() > 1000 && strData.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

std::vector<long long> StatusTimes(const CTempDir& dir, const std::string& strOut) {
  std::vector<long long> vTimes;
  for (int r = 0; r < RUNS; ++r) vTimes.push_back(ModifiedNs(RunDir(dir, strOut, r) + "/status"));
  return vTimes;
}

// The rightmost column holding the colour, from row iFirstRow down (the legend lies above); -1 if none.
int RightmostColumn(const morvex_test::SPicture& picture, const SRgb& rgb, int iFirstRow) {
  const uint32_t uWanted = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
  int iRightmost = -1;
  for (int y = iFirstRow; y < picture.iHeight; ++y) {
    for (int x = iRightmost + 1; x < picture.iWidth; ++x) {
      if (picture.vPixels[static_cast<size_t>(y * picture.iWidth + x)] == uWanted) iRightmost = x;
    }
  }
  return iRightmost;
}

struct SGathered {
  std::string strSummary, strAggregate, strChart;
};

SGathered Gathered(const CTempDir& dir, const std::string& strOut) {
  return {ReadFile(dir.File(strOut) + "/summary.csv"), ReadFile(dir.File(strOut) + "/aggregate.csv"),
          ReadFile(dir.File(strOut) + "/chart.png")};
}

TEST(SweepScriptTest, LocalSweepMatchesRunsMadeByHand) {
  CTempDir dir;
  WriteSweep(dir);
  const auto result = RunSweep({"sweep.conf", "out", "--jobs", "2"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  for (int r = 0; r < RUNS; ++r) {
    const std::string strRun = RunDir(dir, "out", r);
    EXPECT_EQ(ReadFile(strRun + "/status").substr(0, 2), "0\n") << strRun;
    EXPECT_NE(ReadFile(strRun + "/stdout.txt").find("Study run ended"), std::string::npos) << strRun;
    for (const char* szFile : {"Morvex.conf", "timeseries.csv", "cities.csv", "summary.csv"}) {
      EXPECT_TRUE(std::filesystem::is_regular_file(strRun + "/" + szFile)) << strRun << "/" << szFile;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(RunDir(dir, "out", RUNS)));
  ExpectSummaryOfHandRuns(dir.File("out"));
  ExpectAggregateOfHandRuns(dir.File("out"));
  ExpectSettingsOfRuns(dir.File("out"));
  EXPECT_EQ(PercentileSpellings(dir.File("out/aggregate.csv")), PercentileSpellings(dir.File("out/settings.csv")));
  EXPECT_TRUE(IsPng(dir.File("out/chart.png")));
}

TEST(SweepScriptTest, AStartedSweepIsContinuedNotRestarted) {
  CTempDir dir;
  WriteSweep(dir);
  ASSERT_EQ(RunSweep({"sweep.conf", "out", "--jobs", "2"}, dir.Path()).iExitStatus, 0);
  const std::vector<long long> vTimes = StatusTimes(dir, "out");
  const SGathered first = Gathered(dir, "out");

  // Everything done: nothing runs again, the results stay the same to the byte.
  auto result = RunSweep({"sweep.conf", "out", "--jobs", "2"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_EQ(StatusTimes(dir, "out"), vTimes);
  const SGathered again = Gathered(dir, "out");
  EXPECT_EQ(again.strSummary, first.strSummary);
  EXPECT_EQ(again.strAggregate, first.strAggregate);
  EXPECT_EQ(again.strChart, first.strChart);

  // One run lost: only that one is made again, with the same results.
  std::filesystem::remove_all(RunDir(dir, "out", 4));
  result = RunSweep({"sweep.conf", "out", "--jobs", "2"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  std::vector<long long> vNow = StatusTimes(dir, "out");
  EXPECT_GT(vNow[4], 0);
  vNow[4] = vTimes[4];
  EXPECT_EQ(vNow, vTimes);
  ExpectSummaryOfHandRuns(dir.File("out"));
  EXPECT_EQ(Gathered(dir, "out").strAggregate, first.strAggregate);

  // Files of runs that ended well lost or cut short: those runs are left out, then made again.
  vNow = StatusTimes(dir, "out");
  std::filesystem::remove(RunDir(dir, "out", 2) + "/summary.csv");
  const std::string strSeries = RunDir(dir, "out", 3) + "/timeseries.csv";
  WriteFile(strSeries, ReadFile(strSeries).substr(0, 200));
  result = RunSweep({"--gather", "out"}, dir.Path());
  EXPECT_EQ(result.iExitStatus, 3);
  EXPECT_NE(result.strStdout.find("run 0002 (Human/InfectionRate=20, Study/Seed=3) ended with 0, but"),
            std::string::npos)
      << result.strStdout;
  EXPECT_NE(result.strStdout.find("timeseries.csv has changed since the run"), std::string::npos) << result.strStdout;
  const auto vDamaged = ReadCsv(dir.File("out/summary.csv"));
  EXPECT_EQ(vDamaged.at(3).back(), "damaged");
  EXPECT_EQ(vDamaged.at(4).back(), "damaged");
  result = RunSweep({"sweep.conf", "out", "--jobs", "2"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_NE(result.strStderr.find("2 to run, 4 done before"), std::string::npos) << result.strStderr;
  const std::vector<long long> vAfter = StatusTimes(dir, "out");
  for (int r = 0; r < RUNS; ++r) EXPECT_EQ(vAfter[r] != vNow[r], r == 2 || r == 3) << "run " << r;
  EXPECT_EQ(Gathered(dir, "out").strAggregate, first.strAggregate);

  // Other settings for the same folder are refused, and nothing is touched.
  const std::vector<long long> vBefore = StatusTimes(dir, "out");
  WriteFile(dir.File("world.conf"), std::string(kWorld) + "[Country]\nPopulation 3001\n");
  result = RunSweep({"sweep.conf", "out"}, dir.Path());
  EXPECT_NE(result.iExitStatus, 0);
  EXPECT_NE(result.strStderr.find("holds a sweep of other settings"), std::string::npos) << result.strStderr;
  EXPECT_EQ(StatusTimes(dir, "out"), vBefore);
}

TEST(SweepScriptTest, AFailedRunIsListedLeftOutOfTheAggregateAndTriedAgain) {
  CTempDir dir;
  // A population of -5 is refused by morvex (102): runs 0002 and 0003 fail.
  WriteSweep(dir, "include world.conf\n[Sweep]\nCountry/Population = 3000, -5\nStudy/Seed = 1..2\n");
  auto result = RunSweep({"sweep.conf", "out"}, dir.Path());
  EXPECT_EQ(result.iExitStatus, 3) << result.strStderr;
  EXPECT_NE(result.strStdout.find("run 0002 (Country/Population=-5, Study/Seed=1) failed with status 102"),
            std::string::npos)
      << result.strStdout;
  EXPECT_NE(result.strStdout.find("run 0003 "), std::string::npos) << result.strStdout;
  const auto vSummary = ReadCsv(dir.File("out/summary.csv"));
  ASSERT_EQ(vSummary.size(), 5u);
  for (size_t r = 1; r <= 4; ++r) {
    const bool bFailed = r >= 3;
    EXPECT_EQ(vSummary[r].back(), bFailed ? "102" : "0");
    EXPECT_EQ(vSummary[r][2].empty(), bFailed) << "the seed column of a failed run is empty";
  }
  const auto vAggregate = ReadCsv(dir.File("out/aggregate.csv"));
  ASSERT_GT(vAggregate.size(), 1u);
  for (size_t r = 1; r < vAggregate.size(); ++r) {
    ASSERT_EQ(vAggregate[r][0], "3000");
    ASSERT_EQ(vAggregate[r][3], "2");
  }
  // settings.csv keeps a row for the setting whose runs all failed, with no figures.
  const auto vSettings = ReadCsv(dir.File("out/settings.csv"));
  ASSERT_EQ(vSettings.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(vSettings[1].begin(), vSettings[1].begin() + 2),
            (std::vector<std::string>{"3000", "2"}));
  EXPECT_FALSE(vSettings[1][3].empty());
  EXPECT_EQ(vSettings[2], SplitLine("-5,0,,,,,,,,,,,,,,,"));

  // Started again, only the failed runs run again.
  const long long llDone = ModifiedNs(RunDir(dir, "out", 0) + "/status");
  const long long llFailed = ModifiedNs(RunDir(dir, "out", 2) + "/status");
  result = RunSweep({"sweep.conf", "out"}, dir.Path());
  EXPECT_EQ(result.iExitStatus, 3);
  EXPECT_EQ(ModifiedNs(RunDir(dir, "out", 0) + "/status"), llDone);
  EXPECT_NE(ModifiedNs(RunDir(dir, "out", 2) + "/status"), llFailed);
}

// Starts the sweep in a session of its own, as another script would start it in the background
// (SIGINT ignored), waits until its first two runs are under way, sends the signal (TERM: to the
// script alone; INT: to its process group), and prints "status=<the sweep's exit status>". A sweep
// that goes on is ended with its whole session after a minute.
const char* const kStopDriver = R"SH(script="$1" signal="$2"
setsid /bin/bash "$script" sweep.conf out --jobs 2 >sweep.out 2>sweep.err &
pid=$!
alive() { case "$(ps -o stat= -p "$pid")" in "" | Z*) return 1 ;; esac; }
size() { stat -c %s "out/runs/$1"/attempt-*/timeseries.csv 2>/dev/null || echo 0; }
for i in $(seq 600); do [ "$(size 0000)" -gt 200 ] && [ "$(size 0001)" -gt 200 ] && break; sleep 0.1; done
if [ "$signal" = TERM ]; then kill -TERM "$pid"; else kill -INT -- "-$pid"; fi
for i in $(seq 600); do alive || break; sleep 0.1; done
if alive; then pkill -KILL -s "$pid"; echo "the sweep went on"; fi
wait "$pid"
echo "status=$?")SH";

TEST(SweepScriptTest, AStoppedSweepStopsItsRunsAndGathersNothing) {
  const struct {
    const char* szSignal;
    int iStatus;
  } kCases[] = {{"TERM", 143}, {"INT", 130}};
  for (const auto& stop : kCases) {
    SCOPED_TRACE(stop.szSignal);
    CTempDir dir;
    // Runs of a million cycles: under way until they are stopped.
    WriteSweep(dir, "include world.conf\n[Study]\nCycles 1000000\n[Sweep]\nStudy/Seed = 1..4\n");
    const SRunResult result = morvex_test::RunProgram(
        {"/bin/bash", "-c", kStopDriver, "driver", std::string(MORVEX_SOURCE_DIR) + "/scripts/sweep", stop.szSignal},
        dir.Path(), 150.0, {"MORVEX_SWEEP=" + BuildDir() + "/morvex-sweep"});
    EXPECT_EQ(result.strStdout, "status=" + std::to_string(stop.iStatus) + "\n") << ReadFile(dir.File("sweep.err"));
    EXPECT_NE(ReadFile(dir.File("sweep.err")).find("sweep: stopped"), std::string::npos);
    for (const char* szGathered : {"summary.csv", "aggregate.csv", "settings.csv", "chart.png"}) {
      EXPECT_FALSE(std::filesystem::exists(dir.File("out") + "/" + szGathered)) << szGathered;
    }
    // The runs under way were stopped, not killed: each recorded that a signal ended it.
    for (int r = 0; r < 2; ++r) {
      const std::string strStatus = ReadFile(RunDir(dir, "out", r) + "/status");
      EXPECT_TRUE(strStatus == "130\n" || strStatus == "143\n") << "run " << r << ": " << strStatus;
    }
    const SRunResult plan =
        morvex_test::RunProgram({BuildDir() + "/morvex-sweep", "plan", "sweep.conf", "out"}, dir.Path(), 60.0);
    EXPECT_EQ(plan.strStdout, "0000\n0001\n0002\n0003\n") << "every run is still to do";
  }
}

TEST(SweepScriptTest, TheChartPutsEachSettingOnCyclesOfItsOwnLength) {
  CTempDir dir;
  // 32 and 8 ticks a cycle, 20 cycles each: the second setting, drawn last, ends where the first
  // does, at the right of the plot, not a quarter of the way.
  WriteSweep(dir, "include world.conf\n[Study]\nCycles 20\n[Sweep]\nCountry/CycleDuration = 8, 2\nStudy/Seed = 1..3\n");
  const auto result = RunSweep({"sweep.conf", "out", "--jobs", "2"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  const auto vAggregate = ReadCsv(dir.File("out/aggregate.csv"));
  ASSERT_EQ(vAggregate.size(), 1u + 641 + 161);
  EXPECT_EQ(vAggregate[641][2], "20");
  EXPECT_EQ(vAggregate.back()[2], "20");
  const morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("out/chart.png"));
  ASSERT_TRUE(picture.bOk);
  EXPECT_GT(RightmostColumn(picture, CHART_PALETTE[1], 150), picture.iWidth * 3 / 4);
}

// Pixels of the colour in the R panel, below the plot of the sick.
size_t ColourInRPanel(const morvex_test::SPicture& picture, const SRgb& rgb) {
  const uint32_t uWanted = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
  return static_cast<size_t>(
      std::count(picture.vPixels.begin() + BAND_CHART_UPPER_HEIGHT * picture.iWidth, picture.vPixels.end(), uWanted));
}

// Puts in place of a run's reproduction.csv one of another header, and records the run anew as if
// it had left that file: the run is done, but its R cannot be read.
void GiveOlderReproduction(const std::string& strRun) {
  WriteFile(strRun + "/reproduction.csv", "cycle,r\n0,2.5\n");
  CSweepDir run;
  std::string strProblem;
  ASSERT_TRUE(run.Open(strRun, false, &strProblem)) << strProblem;
  ASSERT_TRUE(WriteRunRecord(run, 0, &strProblem)) << strProblem;
}

TEST(SweepScriptTest, TheChartShowsRPerCycleAndARunWithoutItsROnlyLosesThat) {
  CTempDir dir;
  WriteSweep(dir);
  auto result = RunSweep({"sweep.conf", "out", "--jobs", "2"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  EXPECT_NE(result.strStdout.find("summary.csv, aggregate.csv, settings.csv and chart.png (2 settings)"),
            std::string::npos)
      << result.strStdout;
  morvex_test::SPicture picture = morvex_test::LoadPng(dir.File("out/chart.png"));
  ASSERT_TRUE(picture.bOk);
  ASSERT_EQ(picture.iHeight, BAND_CHART_HEIGHT);
  EXPECT_GT(ColourInRPanel(picture, CHART_PALETTE[0]), 100u);
  EXPECT_GT(ColourInRPanel(picture, CHART_PALETTE[1]), 100u);
  const auto vBefore = ReadCsv(dir.File("out/settings.csv"));
  ASSERT_EQ(vBefore.size(), 3u);

  // The runs of rate 40 with a reproduction.csv of an older Morvex: they still count, but their R,
  // r0 and generation_ticks are left out, and the rate has no R in the panel.
  for (int r = SEEDS; r < RUNS; ++r) GiveOlderReproduction(RunDir(dir, "out", r));
  result = RunSweep({"--gather", "out"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  EXPECT_NE(result.strStdout.find("run 0004 (Human/InfectionRate=40, Study/Seed=2) ended, but its reproduction.csv is "
                                  "not of this Morvex (another header): its R left out of chart.png and settings.csv"),
            std::string::npos)
      << result.strStdout;
  picture = morvex_test::LoadPng(dir.File("out/chart.png"));
  ASSERT_TRUE(picture.bOk);
  EXPECT_GT(ColourInRPanel(picture, CHART_PALETTE[0]), 100u);
  EXPECT_EQ(ColourInRPanel(picture, CHART_PALETTE[1]), 0u);
  EXPECT_GT(morvex_test::CountColour(picture, CHART_PALETTE[1]), 100u) << "the sick of rate 40 are still drawn";
  auto vSettings = ReadCsv(dir.File("out/settings.csv"));
  ASSERT_EQ(vSettings.size(), 3u);
  EXPECT_EQ(vSettings[1], vBefore[1]);
  ASSERT_EQ(vSettings[2].size(), vBefore[2].size());
  for (size_t i = 0; i < vSettings[2].size(); ++i) {
    const bool bFromTree = (i >= 2 && i < 5) || i >= vSettings[2].size() - 3;  // r0, generation_ticks
    EXPECT_EQ(vSettings[2][i], bFromTree ? "" : vBefore[2][i]) << vSettings[0][i];
  }

  // A run of rate 20 without its reproduction.csv has lost a file it left: it is left out, and the
  // rest is gathered.
  std::filesystem::remove(RunDir(dir, "out", 1) + "/reproduction.csv");
  result = RunSweep({"--gather", "out"}, dir.Path());
  EXPECT_EQ(result.iExitStatus, 3) << result.strStdout << result.strStderr;
  EXPECT_NE(result.strStdout.find("run 0001 (Human/InfectionRate=20, Study/Seed=2) ended with 0, but"),
            std::string::npos)
      << result.strStdout;
  EXPECT_NE(result.strStdout.find("left out of aggregate.csv, settings.csv and chart.png"), std::string::npos);
  vSettings = ReadCsv(dir.File("out/settings.csv"));
  ASSERT_EQ(vSettings.size(), 3u);
  EXPECT_EQ(vSettings[1][1], "2");
  EXPECT_EQ(vSettings[2][1], "3");
  picture = morvex_test::LoadPng(dir.File("out/chart.png"));
  ASSERT_TRUE(picture.bOk);
  EXPECT_GT(ColourInRPanel(picture, CHART_PALETTE[0]), 100u);
}

TEST(SweepScriptTest, SlurmArrayTasksRunByHandShareTheRunsAndMakeTheSameOnes) {
  CTempDir dir;
  WriteSweep(dir);
  auto result = RunSweep({"sweep.conf", "out", "--slurm", "--max-array-size", "4"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_NE(result.strStdout.find("6 runs with Parallel/ThreadBase 1 in 4 tasks of 1 CPU (at most 2 runs a task)"),
            std::string::npos)
      << result.strStdout;
  EXPECT_NE(result.strStdout.find("--dependency=afterany:A1"), std::string::npos) << result.strStdout;
  EXPECT_NE(result.strStdout.find("--gather"), std::string::npos) << result.strStdout;
  const std::string strJob = ReadFile(dir.File("out/slurm/array-1.sbatch"));
  EXPECT_NE(strJob.find("\n#SBATCH --array=0-3\n"), std::string::npos) << strJob;
  EXPECT_NE(strJob.find("\n0-5\nRUNS\n"), std::string::npos) << strJob;
  EXPECT_EQ(StatusTimes(dir, "out"), std::vector<long long>(RUNS, 0)) << "--slurm runs nothing";
  result = RunSweep({"--gather", "out"}, dir.Path());
  EXPECT_EQ(result.iExitStatus, 3);
  EXPECT_NE(result.strStdout.find("run 0005 (Human/InfectionRate=40, Study/Seed=3) never started"), std::string::npos)
      << result.strStdout;
  EXPECT_NE(result.strStdout.find("6 of 6 runs failed or have not ended; resubmit " + dir.File("out/sweep.sbatch")),
            std::string::npos)
      << result.strStdout;

  // Each task as Slurm would start it: the job script alone, from another folder. Task 1 runs
  // the runs at places 1 and 5 of the list, task 3 the one at place 3.
  CTempDir elsewhere;
  const auto Task = [&](int iTask) {
    return morvex_test::RunProgram({"/bin/bash", dir.File("out/slurm/array-1.sbatch")}, elsewhere.Path(), 60.0,
                                   {"SLURM_ARRAY_TASK_ID=" + std::to_string(iTask)});
  };
  ASSERT_EQ(Task(1).iExitStatus, 0);
  std::vector<long long> vTimes = StatusTimes(dir, "out");
  for (int r = 0; r < RUNS; ++r) EXPECT_EQ(vTimes[r] > 0, r == 1 || r == 5) << "run " << r;
  for (int iTask : {0, 2, 3}) ASSERT_EQ(Task(iTask).iExitStatus, 0) << "task " << iTask;
  result = RunSweep({"--gather", "out"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  ExpectSummaryOfHandRuns(dir.File("out"));

  // Written again once run 0004 is lost, the job lists that run alone.
  std::filesystem::remove_all(RunDir(dir, "out", 4));
  result = RunSweep({"sweep.conf", "out", "--slurm", "--max-array-size", "4"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStderr;
  EXPECT_NE(result.strStdout.find("1 run with Parallel/ThreadBase 1 in 1 task of 1 CPU"), std::string::npos)
      << result.strStdout;
  EXPECT_NE(ReadFile(dir.File("out/slurm/array-1.sbatch")).find("\n4\nRUNS\n"), std::string::npos);
}

TEST(SweepScriptTest, HostsFileNamingThisMachineGivesTheLocalResults) {
  CTempDir dir;
  WriteSweep(dir);
  WriteFile(dir.File("hosts"), ":\n");
  auto result = RunSweep({"sweep.conf", "remote", "--hosts", "hosts"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  result = RunSweep({"sweep.conf", "local", "--jobs", "2"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  const auto vRemote = ReadCsv(dir.File("remote/summary.csv"));
  const auto vLocal = ReadCsv(dir.File("local/summary.csv"));
  ASSERT_EQ(vRemote.size(), static_cast<size_t>(RUNS) + 1);
  ASSERT_EQ(vLocal.size(), vRemote.size());
  for (size_t r = 0; r < vRemote.size(); ++r) {
    EXPECT_EQ(WithoutWallTime(vRemote[r], WALL_SECONDS), WithoutWallTime(vLocal[r], WALL_SECONDS)) << "row " << r;
  }
  EXPECT_EQ(ReadFile(dir.File("remote/aggregate.csv")), ReadFile(dir.File("local/aggregate.csv")));
  EXPECT_EQ(ReadFile(dir.File("remote/chart.png")), ReadFile(dir.File("local/chart.png")));
}

TEST(SweepScriptTest, ADeadSshHostBesideALiveOneStillCompletesEveryRun) {
  const std::string strWhyNot = CSshServer::WhyNot();
  if (!strWhyNot.empty()) GTEST_SKIP() << "no sshd can be started here: " << strWhyNot;
  CSshServer server;
  std::string strWhy;
  ASSERT_TRUE(server.Start(&strWhy)) << strWhy;
  CTempDir dir;
  WriteSweep(dir);
  WriteFile(dir.File("hosts"), server.DeadLoginLine(2, FreePort()) + "\n" + server.LoginLine(2) + "\n");
  const auto result = RunSweep({"sweep.conf", "out", "--hosts", "hosts"}, dir.Path());
  ASSERT_EQ(result.iExitStatus, 0) << result.strStdout << result.strStderr;
  ExpectSummaryOfHandRuns(dir.File("out"));
  ExpectAggregateOfHandRuns(dir.File("out"));
  // GNU Parallel's job log: its header and a line for each run, all on the live host.
  const auto vLog = ReadCsv(dir.File("out/parallel.log"));
  ASSERT_EQ(vLog.size(), static_cast<size_t>(RUNS) + 1);
  for (size_t r = 1; r < vLog.size(); ++r) {
    EXPECT_NE(vLog[r][0].find("-p " + std::to_string(server.Port()) + " "), std::string::npos) << vLog[r][0];
  }
}

}  // namespace
