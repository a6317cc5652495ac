#include "study/run/SavedSections.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

#include "frame/Management.h"
#include "study/model/StudySettings.h"
#include "study/model/StudyWorld.h"
#include "study/output/StudyRecorder.h"
#include "study/state/StudyCheckpoint.h"

namespace {

// The most a section of a state's kind holds in a state of that extent; false for other tags.
bool MostBytes(const std::string& strTag, const SStateExtent& extent, uint64_t* pMost) {
  return MostEngineSectionBytes(strTag, extent, pMost) || CStudyRecorder::MostSectionBytes(strTag, extent, pMost);
}

}  // namespace

long ReadSavedSections(CStateReader* pReader, const std::string& strName, std::vector<SStateSection>* pSections,
                       std::string* pProblem) {
  pSections->clear();
  // The first section of each tag a state holds, as a reader of the whole file took it.
  std::set<std::string> setListed;
  long lResult = pReader->ReadHeaders(
      [&setListed](const std::string& strTag) {
        uint64_t u64Most = 0;
        return MostBytes(strTag, SStateExtent(), &u64Most) && setListed.insert(strTag).second;
      },
      pProblem);
  if (lResult != ERR_NOERROR) return lResult;
  SStateExtent extent;
  const CStateReader::SHeader* pHumans = pReader->Find("humans.state");
  if (pHumans == nullptr) {
    *pProblem = strName + " is damaged: section humans.state is missing";
    return STUDY_STATE_DAMAGED;
  }
  if (!HumansOfStateBytes(pHumans->u64Raw, &extent.u64Humans)) {
    *pProblem = strName + " is damaged: section humans.state claims " + std::to_string(pHumans->u64Raw) +
                " bytes, more than a state of at most " + std::to_string(STUDY_MAX_POPULATION) + " humans holds";
    return STUDY_STATE_DAMAGED;
  }
  // The small sections that bound the others first.
  for (const char* szTag : {"settings", "run"}) {
    const CStateReader::SHeader* pHeader = pReader->Find(szTag);
    uint64_t u64Most = 0;
    if (pHeader == nullptr || !MostBytes(szTag, extent, &u64Most)) continue;
    SStateSection section;
    lResult = pReader->ReadSection(*pHeader, u64Most, &section, pProblem);
    if (lResult != ERR_NOERROR) return lResult;
    if (section.strTag == "settings") extent.u64SettingsBytes = section.strBytes.size();
    // The tick leads the run's bytes; one beyond the longest run is refused when the run is read.
    if (section.strTag == "run" && section.strBytes.size() >= sizeof(uint64_t)) {
      memcpy(&extent.u64Tick, section.strBytes.data(), sizeof(uint64_t));
      extent.u64Tick = std::min(extent.u64Tick, STUDY_MAX_TICKS);
    }
    pSections->push_back(std::move(section));
  }
  // Every claim before any of the large sections is read: a file is refused at once.
  for (const CStateReader::SHeader& header : pReader->Headers()) {
    uint64_t u64Most = 0;
    MostBytes(header.strTag, extent, &u64Most);
    SStateSection refused;
    if (header.u64Raw > u64Most) return pReader->ReadSection(header, u64Most, &refused, pProblem);
  }
  for (const CStateReader::SHeader& header : pReader->Headers()) {
    if (header.strTag == "settings" || header.strTag == "run") continue;
    uint64_t u64Most = 0;
    MostBytes(header.strTag, extent, &u64Most);
    SStateSection section;
    lResult = pReader->ReadSection(header, u64Most, &section, pProblem);
    if (lResult != ERR_NOERROR) return lResult;
    pSections->push_back(std::move(section));
  }
  return ERR_NOERROR;
}

long ReadSavedSettings(const std::string& strPath, std::string* pSettings, std::string* pProblem) {
  CStateReader reader(strPath);
  long lResult = reader.Open(strPath, pProblem);
  if (lResult == ERR_NOERROR) {
    lResult = reader.ReadHeaders([](const std::string& strTag) { return strTag == "settings"; }, pProblem, false);
  }
  const CStateReader::SHeader* pHeader = lResult == ERR_NOERROR ? reader.Find("settings") : nullptr;
  if (lResult == ERR_NOERROR && pHeader == nullptr) {
    *pProblem = strPath + " is damaged: it holds no settings";
    return STUDY_STATE_DAMAGED;
  }
  SStateSection settings;
  if (lResult == ERR_NOERROR) lResult = reader.ReadSection(*pHeader, STATE_MOST_SETTINGS_BYTES, &settings, pProblem);
  if (lResult == ERR_NOERROR) *pSettings = std::move(settings.strBytes);
  return lResult;
}

long CheckSaveTarget(const std::string& strPath, const CPropertyBag& bag, std::string* pProblem) {
  struct stat info;
  // Nothing there (the first save makes it); a folder, a pipe or a device is refused by the check
  // of whether the file can be made.
  if (lstat(strPath.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) return ERR_NOERROR;
  auto refuse = [&](const std::string& strWhat) {
    *pProblem = strPath + " " + strWhat + ": it is not replaced (remove it or name another file)";
    return STUDY_FILE_CREATE;
  };
  if (S_ISLNK(info.st_mode)) return refuse("is a symbolic link");
  std::string strSettings, strWhy;
  if (ReadSavedSettings(strPath, &strSettings, &strWhy) != ERR_NOERROR) {
    return refuse("exists and is not a saved state of Morvex");
  }
  const std::string strDifference = FirstWorldDifference(strSettings, bag);
  if (!strDifference.empty()) return refuse("is a saved state of another world (" + strDifference + ")");
  return ERR_NOERROR;
}
