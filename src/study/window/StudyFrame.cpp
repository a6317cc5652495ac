#include "study/window/StudyFrame.h"

#include "study/model/StudyEngine.h"
#include "study/output/Reproduction.h"
#include "study/window/FrameMaker.h"

void MakeStudyFrame(const CStudyEngine& engine, const CReproduction& reproduction, const SViewRect& rect,
                    CFrameMaker* pMaker, SStudyFrame* pFrame) {
  pFrame->u64Tick = engine.CurrentTick();
  pFrame->counts = engine.Counts();
  pFrame->uMeasures = engine.ActiveMeasures();
  pFrame->dLastR = reproduction.LastCompleteR();
  for (int p = 0; p < INFECTION_PLACE_COUNT; ++p) {
    pFrame->aPlaceShare[p] = reproduction.PlaceShare(static_cast<INFECTIONPLACE>(p));
  }
  pMaker->Make(engine.State(), rect, engine.Threads(), pFrame);
}
