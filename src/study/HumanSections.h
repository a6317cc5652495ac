// The humans in a saved state. Most stand exactly at home or at work, and most of the others are
// on a walk that began there: a byte a human holds its status, its walk, whether its goal is its
// work place and where it stands (section humans.state), and only those whose place cannot be
// worked out again, the dead on their way and those who turned back midway, keep a position
// (humans.elsewhere). The place of one on its way from home or work is where as many steps as it
// has walked bring it, step by step as a tick takes them; the share of the way a step covers is
// saved with them (humans.walk).
// Plain functions; any thread, while the world they are given stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "study/StudyState.h"

// The arrays of the humans that humans.state and humans.elsewhere are made of, as a save copies
// them between ticks, and the tick and the walks' step (CStudyEngine::WalkShare) then. A copy used
// again keeps its room, and so do the bytes of sections handed back to it (vSpareBytes): a save
// every cycle of a country would otherwise take its megabytes from the kernel, page by page,
// every time.
struct SHumansCopy {
  std::vector<float> vX, vY;
  std::vector<uint8_t> vStatus, vMoving, vAtWork;
  uint64_t u64Tick = 0;
  float fWalkShare = 1.0f;
  std::vector<std::string> vSpareBytes;
};

// The sections' bytes from a copy of the humans in the world they live in, with the ticks their
// journeys began as numbers of 4 bytes, one human's after another's (null: every place not at home
// or at work is kept). *pWalk holds the step's share.
void HumanBytes(const SHumansCopy& copy, const char* pJourneyStart, const SStudyState& world, std::string* pHumans,
                std::string* pElsewhere, std::string* pWalk);

// The statuses, walks and goals from the sections into *p, and where each human stands; false
// when they do not hold a byte of those values for each human and a position for each elsewhere,
// or name humans on their way without a walk section (pWalk null: a state saved before them).
bool ReadHumanBytes(const std::string& strHumans, const std::string& strElsewhere, const std::string* pWalk,
                    SStudyState* p, std::vector<uint8_t>* pStands, std::vector<float>* pElsewhere, float* pWalkShare);

// The positions from where each human stands, for humans and cities that fit together, the
// journeys' starts read and the state saved at u64Tick; false when one on its way cannot have
// walked there (dead, not walking, or a journey not begun before the tick or too long ago).
bool PlaceHumans(const std::vector<uint8_t>& vStands, const std::vector<float>& vElsewhere, float fWalkShare,
                 uint64_t u64Tick, SStudyState* p);
