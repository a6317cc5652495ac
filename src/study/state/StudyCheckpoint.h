// What a saved state holds of the engine: the humans' arrays, the world they live in, the tick,
// the counts and the measures, each in sections of its own (see StateFile.h), and the settings
// the run was made with. Loading checks that the sections hold one whole, consistent state, so a
// run never starts from damaged data; and that the settings now leave the world as it was saved.
// The engine itself knows nothing of files: this turns its state into sections and back.
// Main thread (or the engine's thread, between ticks).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "study/model/StudyEngine.h"
#include "study/model/StudyState.h"
#include "study/state/HumanSections.h"
#include "study/state/StateFile.h"

class CPropertyBag;

// The settings as text, section by section ("[Country]\nPopulation 3000\n..."), as saved.
std::string SettingsText(const CPropertyBag& bag);

// The arrays of the world that never change in a run (homes and work places) by their tags:
// packed at a run's first save, taken as they are by the later ones.
using WorldPacks = std::map<std::string, std::shared_ptr<const CPackedBytes>>;

// A save in two halves. Between ticks, on the engine's threads: the sections of the settings the
// run was made with, of the tick, counts, measures and tracing, of the cities and of the humans,
// their big arrays made straight into the planes they are stored by (see FillSection), in the
// room the save before left. Then on any thread, while the world stays as it is (it never changes
// in a run): the world's sections, from pWorld when given (packed into it the first time).
// The sections so taken go into a file (WriteStateFile); read back, they are the arrays'.
void TakeEngineSections(const CStudyEngine& engine, const std::string& strSettings,
                        std::vector<SStateSection>* pSections, SSaveRoom* pRoom);
void AddWorldSections(const SStudyState& world, std::vector<SStateSection>* pSections, WorldPacks* pWorld);
// Both halves at once.
void SaveEngineSections(const CStudyEngine& engine, const std::string& strSettings,
                        std::vector<SStateSection>* pSections, WorldPacks* pWorld = nullptr);

// The tick a save was taken at, and what its walks need to be worked out again.
struct STakenAt {
  uint64_t u64Tick = 0;
  float fWalkShare = 0.0f;
  uint32_t uCycleBegan = 0;  // the tick the cycle's walks began
};

// The humans' arrays that change in a run, copied as they were at a tick (the world's stay the
// engine's), and that tick: kept from save to save, so a copy takes no new memory.
struct SHumansTaken {
  SStudyState humans;
  STakenAt at;
  size_t uPlace = 0;  // where the humans' sections go among those taken
};

// The first half another way, for a save whose humans' sections are made on a thread beside the
// ticks: between ticks, on the engine's threads, the small sections as TakeEngineSections takes
// them and a copy of the changing arrays, which takes a fraction of the time the sections take.
// Then on any thread: the humans' sections from the copy, as TakeEngineSections makes them at the
// tick of the copy, at the place it makes them; then the world's (AddWorldSections).
void TakeEngineCopy(const CStudyEngine& engine, const std::string& strSettings, std::vector<SStateSection>* pSections,
                    SHumansTaken* pTaken);
void AddTakenSections(const SHumansTaken& taken, const SStudyState& world, std::vector<SStateSection>* pSections,
                      SSaveRoom* pRoom);

// What the largest sections of a state can hold follows from: its humans (as many as its section
// humans.state claims bytes for), its tick, and the size of its settings (which name its cities).
struct SStateExtent {
  uint64_t u64Humans = 0;
  uint64_t u64Tick = 0;
  uint64_t u64SettingsBytes = 0;
};
// The sections read before the extent is known, and the most they hold.
constexpr uint64_t STATE_MOST_SETTINGS_BYTES = uint64_t{64} << 20;
constexpr uint64_t STATE_MOST_RUN_BYTES = 4096;
// The most bytes the engine's section strTag can hold in a state of that extent, in *pMost; false
// when the tag is none of the engine's sections.
bool MostEngineSectionBytes(const std::string& strTag, const SStateExtent& extent, uint64_t* pMost);
// The humans of a section humans.state of u64Bytes bytes; false when it cannot hold a state's.
bool HumansOfStateBytes(uint64_t u64Bytes, uint64_t* pHumans);

// From the sections of a read file: the state, where the engine goes on from, and the settings it
// was saved with. 0 or STUDY_STATE_DAMAGED (a section missing or not holding a state) with
// *pProblem naming strName and the section. Every number is checked against the world: positions
// and sizes finite and inside the country, the counts those of the humans' statuses and flags,
// and the settings' Population, CitiesAmount and Size (where they are given) those of the arrays.
long LoadEngineSections(const std::vector<SStateSection>& vSections, const std::string& strName, SStudyState* pState,
                        SEngineResume* pResume, std::string* pSettings, std::string* pProblem);

// The first setting that builds the world (Country: Size, Population, StartSick, CycleDuration,
// FamilyUnit, RateOtherCities; every City key) whose value differs between the saved settings
// and the bag, as "Country/Population: 3000 in the state, 4000 now"; empty when none does.
std::string FirstWorldDifference(const std::string& strSaved, const CPropertyBag& bag);
