// SStudyState: every human of a study run in plain arrays by index (the country's order: city by
// city), so a tick walks memory forward and threads share the work by index ranges. Built once
// from the seed (or copied from a built world); afterwards only the study engine writes it, on its
// own thread (and the threads of its parallel loops, each writing only its own indices).
//
// Memory is what limits the size of a country on one machine, so nothing is kept that can be
// worked out: a human's city follows from its index (the cities hold consecutive ranges), and its
// home is its family's (the members of a family are consecutive within their city).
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
  FLAG_PROTECTED = 32,     // vaccinated, and the vaccine took
  FLAG_FOUND = 64,         // tested and found in this sickness: stays at home until it ends (interventions)
  FLAG_QUARANTINED = 128,  // reached by tracing: stays at home until its quarantine ends (interventions)
};

// A city: its square, its name, and where its humans and homes begin. Its humans are the indices
// from u64FirstHuman to the next city's; they live in its homes from u64FirstHome on, uFamilyUnit
// consecutive humans to a home (the last home may hold fewer).
struct SStudyCity {
  std::string strName;
  float fX = 0.0f, fY = 0.0f, fSize = 0.0f;
  uint64_t u64FirstHuman = 0;
  uint64_t u64FirstHome = 0;
  uint32_t uFamilyUnit = 1;
};

struct SStudyState {
  // Positions in playfield units.
  std::vector<float> vX, vY;
  std::vector<float> vWorkX, vWorkY;
  std::vector<float> vHomeX, vHomeY;    // per home (see SStudyCity)
  std::vector<uint8_t> vStatus;         // LIVINGSTATUS
  std::vector<uint8_t> vMoving;         // MOVESTATUS
  std::vector<uint8_t> vAtWork;         // 1 while the human's goal is its work place
  std::vector<uint8_t> vFlags;          // STUDYFLAG bits
  std::vector<uint32_t> vSince;         // tick at which the current living status began
  std::vector<uint32_t> vJourneyStart;  // tick at which the current journey began
  std::vector<uint16_t> vGeneration;    // of the last infection: 0 for the first sick

  std::vector<SStudyCity> vCities;  // in index order of their humans
  float fCountrySize = 0.0f;

  size_t Size() const { return vStatus.size(); }
  // The city of a human (a search over the cities).
  size_t CityOf(size_t uHuman) const;
  // The city whose square holds a point, or SIZE_MAX between cities.
  size_t CityAt(float fX, float fY) const;
  // The first human after city uCity (its end).
  uint64_t CityEnd(size_t uCity) const;
  uint64_t CityPopulation(size_t uCity) const { return CityEnd(uCity) - vCities[uCity].u64FirstHuman; }
  // The home of a human of city uCity.
  size_t HomeOf(size_t uHuman, size_t uCity) const {
    const SStudyCity& city = vCities[uCity];
    return static_cast<size_t>(city.u64FirstHome + (uHuman - city.u64FirstHuman) / city.uFamilyUnit);
  }
  // Makes room for uHumans humans (every array but the homes').
  void Resize(size_t uHumans);
};

// Copies a built country's humans and cities (each human then has a home of its own); main
// thread, before the run. The initial sick count as sick since tick 0 and as ever infected.
void LoadStudyState(CCountry* pCountry, float fCountrySize, SStudyState* pState);
