// Fuzz target: the command-line parser. The input, split at its zero bytes, is the argument
// vector after the program name; it is parsed into a bag of its own. The parser's echo goes to
// /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Initialize.h"
#include "config/MorvexPropertyBag.h"
#include "frame/Management.h"
#include "study/model/SettingTable.h"

namespace {

enum class EKIND { LONG, FLOAT, TEXT };

struct SStored {
  const char* szSection;
  const char* szKey;
  EKIND eKind;
};

// Everything the normal run's options may store, and how their setters format it.
const SStored kWorldSettings[] = {
    {"Country", "Size", EKIND::FLOAT},
    {"Country", "Population", EKIND::LONG},
    {"Country", "StartSick", EKIND::LONG},
    {"Country", "CycleDuration", EKIND::LONG},
    {"Country", "FamilyUnit", EKIND::LONG},
    {"Country", "RateOtherCities", EKIND::LONG},
    {"Country", "MovingSpeed", EKIND::FLOAT},
    {"City", "CitiesAmount", EKIND::LONG},
    {"City", "Names", EKIND::TEXT},
    {"City", "Sizes", EKIND::TEXT},
    {"Human", "InfectionRate", EKIND::LONG},
    {"Human", "SickDurationTimesCycle", EKIND::LONG},
    {"Human", "DeathRate", EKIND::LONG},
    {"Parallel", "ThreadBase", EKIND::LONG},
    {"Parallel", "ThreadOverlapCheck", EKIND::LONG},
    {"Parallel", "SimulationDuration", EKIND::LONG},
};

const size_t kMaxArguments = 64;

// Study mode's options store their text as given (study mode checks it): every key of the
// register's Study and Interventions sections.
std::vector<SStored> MakeStoredSettings() {
  std::vector<SStored> vSettings(std::begin(kWorldSettings), std::end(kWorldSettings));
  for (const SSettingSection& section : SettingRegister()) {
    if (section.bWorld) continue;
    for (const SSetting& setting : section.vSettings)
      vSettings.push_back({section.szSection, setting.szKey, EKIND::TEXT});
  }
  return vSettings;
}

const std::vector<SStored>& StoredSettings() {
  static const std::vector<SStored> vSettings = MakeStoredSettings();
  return vSettings;
}

const SStored* FindStored(const std::string& strSection, const std::string& strKey) {
  for (const SStored& setting : StoredSettings()) {
    if (strSection == setting.szSection && strKey == setting.szKey) return &setting;
  }
  return nullptr;
}

// A number is stored as the text that its setter formats; reading that text back and formatting
// it again must give the same text.
bool Canonical(const std::string& strValue, EKIND eKind) {
  char szText[512];
  if (eKind == EKIND::LONG) {
    snprintf(szText, sizeof(szText), "%li", strtol(strValue.c_str(), nullptr, 10));
  } else if (eKind == EKIND::FLOAT) {
    snprintf(szText, sizeof(szText), "%f", static_cast<double>(static_cast<float>(strtod(strValue.c_str(), nullptr))));
  } else {
    return true;
  }
  return strValue == szText;
}

void CheckStoredSettings(const CMorvexPropertyBag& bag) {
  morvex_fuzz::CheckBagInvariants(bag);
  for (const auto& section : bag.Sections()) {
    bool bKnownSection = false;
    for (const SStored& setting : StoredSettings()) bKnownSection = bKnownSection || section.first == setting.szSection;
    if (!bKnownSection) morvex_fuzz::Fail("unknown section " + section.first);
    for (const auto& property : section.second.Properties()) {
      const SStored* pSetting = FindStored(section.first, property.first);
      if (pSetting == nullptr) morvex_fuzz::Fail("unknown setting " + section.first + "/" + property.first);
      if (!Canonical(property.second, pSetting->eKind)) {
        morvex_fuzz::Fail("number stored as " + property.second + " in " + section.first + "/" + property.first);
      }
    }
  }
}

// What the first argument that is not a plain word decides: none at all gives 0, a usage request
// gives 4. After an option the outcome depends on the option table, so nothing is said.
bool ResultFitsTheArguments(const std::vector<std::string>& vArgs, long lResult) {
  for (size_t i = 1; i < vArgs.size(); ++i) {
    if (vArgs[i].empty()) continue;
    if (vArgs[i][0] == '?') return lResult == OPTIONS_PRESENTED;
    if (vArgs[i][0] == '-') return true;
  }
  return lResult == ERR_NOERROR;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  const int fdNull = open("/dev/null", O_WRONLY);
  if (fdNull < 0 || dup2(fdNull, STDOUT_FILENO) < 0) morvex_fuzz::Fail("cannot send stdout to /dev/null");
  close(fdNull);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  std::vector<std::string> vArgs = {"morvex"};
  size_t uPos = 0;
  while (uPos < uSize && vArgs.size() <= kMaxArguments) {
    size_t uUsed = 0;
    vArgs.push_back(morvex_fuzz::TextUpToZero(pData + uPos, uSize - uPos, &uUsed));
    uPos += uUsed;
  }
  std::vector<char*> vArgv;
  for (std::string& strArg : vArgs) vArgv.push_back(&strArg[0]);
  vArgv.push_back(nullptr);

  CMorvexPropertyBag bag;
  std::vector<SOptionText> vTexts;
  const long lResult = ParseCommandLine(&bag, static_cast<int>(vArgs.size()), vArgv.data(), &vTexts);
  // The texts kept as written are those of number options, each an argument's own bytes.
  for (const SOptionText& text : vTexts) {
    const SStored* pSetting = FindStored(text.strSection, text.strKey);
    if (pSetting == nullptr || pSetting->eKind == EKIND::TEXT) {
      morvex_fuzz::Fail("text kept for " + text.strSection + "/" + text.strKey);
    }
  }
  if (lResult != ERR_NOERROR && lResult != PARSE_COMMAND_LINE && lResult != OPTIONS_PRESENTED) {
    morvex_fuzz::Fail("parser result " + std::to_string(lResult));
  }
  if (!ResultFitsTheArguments(vArgs, lResult)) morvex_fuzz::Fail("result does not fit the arguments");
  CheckStoredSettings(bag);
  return 0;
}
