#include "sweep/SweepPresent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "config/MorvexPropertyBag.h"
#include "config/PropertyErrors.h"
#include "frame/Management.h"
#include "study/state/StateFile.h"
#include "study/state/StudyCheckpoint.h"
#include "sweep/SweepFiles.h"

namespace {

// The magic and the version: what tells a saved state of this Morvex before any section.
constexpr size_t HEAD_BYTES = sizeof(STATE_MAGIC) + 4;

std::string Refusal(const std::string& strLine, long lCode) {
  return "Study/LoadState: " + strLine + " (every run would end with " + std::to_string(lCode) + ")";
}

// The head checked by the state reader itself, so that the line is the run's: a head that passes
// leaves the reader at a first section the head does not hold.
bool CheckHead(const std::string& strHead, uint64_t u64Size, const std::string& strPath, std::string* pProblem) {
  std::vector<SStateSection> vSections;
  std::string strWhy;
  const long lCode = ReadStateFile(strHead, strPath, &vSections, &strWhy);
  if (lCode == STUDY_STATE_FOREIGN || lCode == STUDY_STATE_VERSION ||
      (lCode == STUDY_STATE_TRUNCATED && u64Size < HEAD_BYTES)) {
    *pProblem = Refusal(strWhy, lCode);
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Checks the head and hashes the file; its bytes into *pFile when given.
bool ReadPresent(const std::string& strPath, std::string* pPrint, std::string* pFile, std::string* pProblem) {
  // As the run opens it: a pipe in its place is refused, never waited for.
  const int iFd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (iFd < 0 || fstat(iFd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const std::string strWhy = iFd < 0 ? strerror(errno) : "not a regular file";
    if (iFd >= 0) close(iFd);
    *pProblem = Refusal("cannot read " + strPath + ": " + strWhy, STUDY_STATE_READ);
    return false;
  }
  std::string strHead;
  uint64_t u64Size = 0, u64Hash = FNV_OFFSET_BASIS;
  std::vector<char> vBuffer(1 << 20);
  ssize_t iRead = 0;
  bool bHeadChecked = false;
  bool bGood = true;
  // The head first: a file that is no state (a video named by mistake) is refused before it is read on.
  while (bGood && (iRead = read(iFd, vBuffer.data(), vBuffer.size())) != 0) {
    if (iRead < 0 && errno == EINTR) continue;
    if (iRead < 0) break;
    const size_t uRead = static_cast<size_t>(iRead);
    if (strHead.size() < HEAD_BYTES) strHead.append(vBuffer.data(), std::min(uRead, HEAD_BYTES - strHead.size()));
    if (!bHeadChecked && strHead.size() == HEAD_BYTES) {
      bHeadChecked = true;
      bGood = CheckHead(strHead, HEAD_BYTES, strPath, pProblem);
    }
    if (bGood && pFile != nullptr) pFile->append(vBuffer.data(), uRead);
    u64Hash = HashBytes(vBuffer.data(), uRead, u64Hash);
    u64Size += uRead;
  }
  const int iError = errno;
  close(iFd);
  if (!bGood) return false;
  if (iRead < 0) {
    *pProblem = Refusal("cannot read " + strPath + ": " + strerror(iError), STUDY_STATE_READ);
    return false;
  }
  if (!bHeadChecked && !CheckHead(strHead, u64Size, strPath, pProblem)) return false;
  *pPrint = std::to_string(u64Size) + " " + HashText(u64Hash);
  return true;
}

}  // namespace

bool HashPresent(const std::string& strPath, std::string* pPrint, std::string* pProblem) {
  return ReadPresent(strPath, pPrint, nullptr, pProblem);
}

bool CheckPresent(const std::string& strPath, std::string* pPrint, std::string* pSettings, std::string* pProblem) {
  std::string strFile;
  if (!ReadPresent(strPath, pPrint, &strFile, pProblem)) return false;
  std::vector<SStateSection> vSections;
  std::string strWhy;
  const long lCode = ReadStateFile(strFile, strPath, &vSections, &strWhy);
  if (lCode != ERR_NOERROR) {
    *pProblem = Refusal(strWhy, lCode);
    return false;
  }
  const std::string* pSaved = FindSection(vSections, "settings");
  if (pSaved == nullptr) {
    *pProblem = Refusal(strPath + " is damaged: section settings is missing", STUDY_STATE_DAMAGED);
    return false;
  }
  *pSettings = *pSaved;
  return true;
}

bool CheckPresentWorld(const std::string& strPath, const std::string& strSaved, const SettingMap& mapRun,
                       std::string* pProblem) {
  CMorvexPropertyBag bag;
  for (const auto& section : mapRun) {
    for (const auto& entry : section.second) {
      bag.SetValueString(section.first.c_str(), entry.first.c_str(), entry.second.c_str());
    }
  }
  const std::string strDifference = FirstWorldDifference(strSaved, bag);
  if (strDifference.empty()) return true;
  *pProblem = "Study/LoadState: " + strPath + " holds another world: " + strDifference;
  return false;
}
