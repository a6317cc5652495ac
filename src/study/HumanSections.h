// The humans in a saved state. Most stand exactly at home or at work, so a byte a human holds its
// status, its walk, whether its goal is its work place and where it stands (section humans.state),
// and only those elsewhere, on their way or dead on it, keep a position (humans.elsewhere).
// Plain functions; any thread, while the world they are given stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "study/StudyState.h"

// The arrays of the humans that humans.state and humans.elsewhere are made of, as a save copies
// them between ticks.
struct SHumansCopy {
  std::vector<float> vX, vY;
  std::vector<uint8_t> vStatus, vMoving, vAtWork;
};

// The two sections' bytes from a copy of the humans in the world they live in.
void HumanBytes(const SHumansCopy& copy, const SStudyState& world, std::string* pHumans, std::string* pElsewhere);

// The statuses, walks and goals from the two sections into *p, and where each human stands; false
// when they do not hold a byte of those values for each human and a position for each elsewhere.
bool ReadHumanBytes(const std::string& strHumans, const std::string& strElsewhere, SStudyState* p,
                    std::vector<uint8_t>* pStands, std::vector<float>* pElsewhere);

// The positions from where each human stands, for humans and cities that fit together.
void PlaceHumans(const std::vector<uint8_t>& vStands, const std::vector<float>& vElsewhere, SStudyState* p);
