// SStudyState: every human of a study run in plain arrays by index (the country's order), so a
// tick walks memory forward and threads share the work by index ranges. Filled once from the
// built world; afterwards only the study engine writes it, on its own thread (and the threads of
// its parallel loops, each writing only its own indices).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCountry;

// Bits of SStudyState::vFlags.
enum STUDYFLAG : uint8_t {
  FLAG_EVER_INFECTED = 1,  // sick at the start, or infected at least once
  FLAG_COMMUTER = 2,       // works in another city than its home city
  FLAG_ISOLATING = 4,      // sick and staying at home (interventions)
  FLAG_CLOSURE = 8,        // stays home while work places are closed (interventions)
  FLAG_VACCINATED = 16,
  FLAG_PROTECTED = 32,  // vaccinated, and the vaccine took
};

struct SStudyState {
  // Positions in playfield units.
  std::vector<float> vX, vY;
  std::vector<float> vHomeX, vHomeY;
  std::vector<float> vWorkX, vWorkY;
  std::vector<uint8_t> vStatus;         // LIVINGSTATUS
  std::vector<uint8_t> vMoving;         // MOVESTATUS
  std::vector<uint8_t> vAtWork;         // 1 while the human's goal is its work place
  std::vector<uint8_t> vFlags;          // STUDYFLAG bits
  std::vector<uint32_t> vSince;         // tick at which the current living status began
  std::vector<uint32_t> vJourneyStart;  // tick at which the current journey began
  std::vector<uint32_t> vCity;          // index of the home city

  std::vector<std::string> vCityNames;
  std::vector<uint64_t> vCityPopulation;  // humans living in each city
  float fCountrySize = 0.0f;

  size_t Size() const { return vStatus.size(); }
};

// Copies the country's humans and cities; main thread, before the run. The initial sick count as
// sick since tick 0 and as ever infected.
void LoadStudyState(CCountry* pCountry, float fCountrySize, SStudyState* pState);
