// Saving while a run goes on: saves handed over back to back leave the file holding the last of
// them once waited for (a waiting one dropped for a newer), a save packed on another thread while
// the ticks go on holds the tick it was taken at, and a save that cannot be written is reported by
// the wait and by every save after it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "frame/Management.h"
#include "record/StudyRecorder.h"
#include "record/StudySaver.h"
#include "study/StateFile.h"
#include "study/StudyCheckpoint.h"
#include "study/StudyEngine.h"
#include "study/StudyFixture.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;

SStudyState GridState() { return morvex_test::GridOfHumans(300, 29); }

struct SSaving {
  SStudyState state = GridState();
  CStudyEngine engine{morvex_test::CertainModel(3), SMeasureSettings(), &state, 2};
  CStudyRecorder recorder;
  SSaving() {
    std::string strProblem;
    EXPECT_EQ(recorder.Open(SRecorderFiles(), 8, &strProblem), ERR_NOERROR) << strProblem;
    recorder.SetCities(state);
  }
};

TEST(StudySaver, TheFileHoldsTheLastSaveOnceWaitedFor) {
  CTempDir dir;
  SSaving run;
  CStudySaver saver(dir.File("s.bin"), "[Country]\nSize 100\n");
  std::string strProblem;
  for (int c = 0; c < 6; ++c) {
    for (int t = 0; t < 8; ++t) run.engine.Tick();
    ASSERT_EQ(saver.Save(run.engine, &run.recorder, &strProblem), ERR_NOERROR) << strProblem;
  }
  ASSERT_EQ(saver.Wait(&strProblem), ERR_NOERROR) << strProblem;

  std::vector<SStateSection> vSections;
  ASSERT_EQ(ReadStateFile(morvex_test::ReadFile(dir.File("s.bin")), "s.bin", &vSections, &strProblem), ERR_NOERROR)
      << strProblem;
  SStudyState loaded;
  SEngineResume resume;
  std::string strSettings;
  ASSERT_EQ(LoadEngineSections(vSections, "s.bin", &loaded, &resume, &strSettings, &strProblem), ERR_NOERROR)
      << strProblem;
  EXPECT_EQ(resume.u64Tick, 48u);
  EXPECT_EQ(strSettings, "[Country]\nSize 100\n");
  EXPECT_EQ(loaded.vStatus, run.state.vStatus);
  EXPECT_EQ(loaded.vX, run.state.vX);
  EXPECT_EQ(loaded.vSince, run.state.vSince);
  EXPECT_EQ(loaded.vHomeX, run.state.vHomeX);
}

// As a run packs: Pack on a thread of its own while the engine ticks on.
TEST(StudySaver, ASavePackedWhileTheTicksGoOnHoldsTheTickItWasTakenAt) {
  CTempDir dir;
  SSaving run;
  CStudySaver saver(dir.File("s.bin"), "");
  std::string strProblem;
  for (int t = 0; t < 8; ++t) run.engine.Tick();
  const SStudyState atSave = run.state;
  ASSERT_EQ(saver.Save(run.engine, &run.recorder, &strProblem), ERR_NOERROR) << strProblem;
  EXPECT_TRUE(saver.HasPacking());
  std::thread packer([&saver] { saver.Pack(); });
  for (int t = 0; t < 8; ++t) run.engine.Tick();
  packer.join();
  EXPECT_FALSE(saver.HasPacking());
  ASSERT_EQ(saver.Wait(&strProblem), ERR_NOERROR) << strProblem;
  ASSERT_NE(run.state.vX, atSave.vX) << "nobody moved after the save: make the ticks after it walk";

  std::vector<SStateSection> vSections;
  ASSERT_EQ(ReadStateFile(morvex_test::ReadFile(dir.File("s.bin")), "s.bin", &vSections, &strProblem), ERR_NOERROR)
      << strProblem;
  SStudyState loaded;
  SEngineResume resume;
  std::string strSettings;
  ASSERT_EQ(LoadEngineSections(vSections, "s.bin", &loaded, &resume, &strSettings, &strProblem), ERR_NOERROR)
      << strProblem;
  EXPECT_EQ(resume.u64Tick, 8u);
  EXPECT_EQ(loaded.vX, atSave.vX);
  EXPECT_EQ(loaded.vY, atSave.vY);
  EXPECT_EQ(loaded.vStatus, atSave.vStatus);
  EXPECT_EQ(loaded.vSince, atSave.vSince);
  EXPECT_EQ(loaded.vJourneyStart, atSave.vJourneyStart);
}

TEST(StudySaver, AFailedSaveEndsTheSavesAfterIt) {
  CTempDir dir;
  SSaving run;
  CStudySaver saver(dir.File("no-such-folder/s.bin"), "");
  std::string strProblem;
  run.engine.Tick();
  // Handed over; the saving thread finds the folder missing.
  ASSERT_EQ(saver.Save(run.engine, &run.recorder, &strProblem), ERR_NOERROR);
  EXPECT_EQ(saver.Wait(&strProblem), STUDY_FILE_WRITE);
  EXPECT_EQ(strProblem.rfind("cannot write " + dir.File("no-such-folder/s.bin") + ": ", 0), 0u) << strProblem;
  strProblem.clear();
  run.engine.Tick();
  EXPECT_EQ(saver.Save(run.engine, &run.recorder, &strProblem), STUDY_FILE_WRITE);
  EXPECT_NE(strProblem.find("cannot write"), std::string::npos);
}

}  // namespace
