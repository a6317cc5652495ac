// Fuzz target: a user's CSV of age bands and counts, then the households drawn from what it gives.
// A read either gives a pyramid of finite counts, 0 or more, not all 0, or a problem that names the
// file; drawing 1,000 humans from any pyramid it gives either houses all of them, every child with
// an adult, or says why not.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "study/model/AgeTable.h"
#include "study/model/Households.h"

namespace {

void CheckHouseholds(const SAgePyramid& pyramid) {
  constexpr uint64_t HUMANS = 1000;
  SHouseholds households;
  std::string strProblem;
  if (!DrawHouseholds(pyramid, 2.5, HUMANS, 1, 0, &households, &strProblem)) {
    if (strProblem.empty()) morvex_fuzz::Fail("households refused without a problem");
    return;
  }
  if (households.vAge.size() != HUMANS || households.vFirst.empty() || households.vFirst.back() != HUMANS)
    morvex_fuzz::Fail("households do not hold every human once");
  for (size_t f = 0; f < households.Count(); ++f) {
    bool bChild = false, bAdult = false;
    for (uint32_t i = households.vFirst[f]; i < households.vFirst[f + 1]; ++i) {
      if (households.vAge[i] > AGE_MAX) morvex_fuzz::Fail("an age above the cap");
      (households.vAge[i] < AGE_ADULT ? bChild : bAdult) = true;
    }
    if (households.SizeOf(f) == 0 || (bChild && !bAdult)) morvex_fuzz::Fail("an empty household or a child alone");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  SAgePyramid pyramid;
  std::string strProblem;
  if (!ParseAgesCsv(strText, "f.csv", &pyramid, &strProblem)) {
    if (strProblem.rfind("f.csv:", 0) != 0) morvex_fuzz::Fail("a problem that does not name the file: " + strProblem);
    return 0;
  }
  for (double dCount : pyramid.aYears)
    if (!std::isfinite(dCount) || dCount < 0.0) morvex_fuzz::Fail("a count that is not a finite number >= 0");
  if (!(pyramid.Total() > 0.0)) morvex_fuzz::Fail("a pyramid of no humans was read");
  CheckHouseholds(pyramid);
  return 0;
}
