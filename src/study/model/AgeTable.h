// The population's ages as a pyramid of whole years, from the bundled table of countries (data/ages,
// compiled into the program) or from a user's CSV file of bands and counts, and the countries' mean
// household sizes. Years are uniform within a band; no one is older than AGE_MAX.
//
// The table's last band is 80+, and the outcomes by age go to 90+: the 80+ are split by a fixed
// share, AGE_NINETY_SHARE of them 90 or older (90-99), the rest 80-89. A fixed share keeps the
// rule plain and the same for every country; the true share runs from about a tenth in young
// populations to about a fifth in the oldest, which moves few deaths between the two top bands.
// Any thread may call these (they keep no state).
#pragma once

#include <array>
#include <string>

constexpr int AGE_MAX = 100;               // ages are whole years 0 .. AGE_MAX, one byte each
constexpr double AGE_NINETY_SHARE = 0.15;  // of the 80+, the share aged 90 and over
constexpr int AGE_OPEN_BAND_END = 99;      // an open band (80+, 90+) ends here
constexpr int AGE_ADULT = 18;              // the first age that is not a child's

// Humans (or shares of them) of each whole year of age.
struct SAgePyramid {
  std::array<double, AGE_MAX + 1> aYears{};
  double Total() const;
  // The humans of years iFrom .. iTo.
  double Between(int iFrom, int iTo) const;
};

// The pyramid of a country of the bundled table, by its exact name. false with *pProblem (naming
// the closest names: "did you mean ...") when there is no such country.
bool FindCountryAges(const std::string& strCountry, SAgePyramid* pPyramid, std::string* pProblem);

// The mean household size of a country of the bundled table (named as in FindCountryAges), false
// when the household table has no figure for it (54 of the 202 countries): the caller then uses
// its own size (FamilyUnit).
bool FindHouseholdSize(const std::string& strCountry, double* pMean);

// A user's pyramid: a header "age,count", then one row per band, "A-B,count" (whole years, A <= B <=
// AGE_MAX) in order from 0 without gap or overlap, the last row optionally "80+" (split as the
// table's) or "90+" (90-99); counts are numbers >= 0, not all 0. false with *pProblem naming the
// file, line and column of the first fault.
bool ReadAgesCsv(const std::string& strPath, SAgePyramid* pPyramid, std::string* pProblem);
// The same from the file's text; strName names it in the problems.
bool ParseAgesCsv(const std::string& strText, const std::string& strName, SAgePyramid* pPyramid, std::string* pProblem);
