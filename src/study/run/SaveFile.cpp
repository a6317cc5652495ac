#include "study/run/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "study/output/AtomicFile.h"
#include "study/state/SpillFile.h"

namespace {

int64_t MtimeNs(const struct stat& info) {
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

CSaveFile::CSaveFile(std::string strTargetIn)
    : strTarget(std::move(strTargetIn)), strHidden(CAtomicFile::HiddenName(strTarget)) {}

CSaveFile::~CSaveFile() {
  if (iFd >= 0) close(iFd);
  unlink(strHidden.c_str());
}

bool CSaveFile::OpenHidden(std::string* pError) {
  iFd = open(strHidden.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat info;
  bool bOurs = false;
  if (iFd >= 0 && fstat(iFd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1) {
    mapInPlace = TakeHeld(info, &bOurs);
  }
  if (iFd >= 0 && !bOurs) {
    // Not a save this object wrote, as it left it (the target's file from before the run, taken
    // aside by an exchange of names; one changed since; a copy kept by a link): never written
    // into, but left as it is under no name of ours.
    close(iFd);
    iFd = -1;
    unlink(strHidden.c_str());
  }
  if (iFd < 0) {
    mapInPlace.clear();
    iFd = open(strHidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  }
  if (iFd < 0 || fstat(iFd, &info) != 0) {
    *pError = errno == EEXIST ? "its hidden file " + strHidden + " is in the way (" + strerror(EEXIST) + ")"
                              : strerror(errno);
    return false;
  }
  writing = SHeld();
  writing.dev = info.st_dev;
  writing.ino = info.st_ino;
  return true;
}

CSaveFile::HeldParts CSaveFile::TakeHeld(const struct stat& info, bool* pOurs) {
  HeldParts mapParts;
  *pOurs = false;
  for (size_t h = 0; h < vHeld.size(); ++h) {
    const SHeld& held = vHeld[h];
    if (held.dev != info.st_dev || held.ino != info.st_ino) continue;
    // Changed since it was written (its size or time): what it holds is not known.
    *pOurs = held.size == info.st_size && held.i64MtimeNs == MtimeNs(info);
    if (*pOurs) mapParts = held.mapParts;
    vHeld.erase(vHeld.begin() + static_cast<std::ptrdiff_t>(h));
    break;
  }
  return mapParts;
}

bool CSaveFile::Begin(std::string* pError) {
  if (iFd >= 0) close(iFd);
  iFd = -1;
  strPieces.clear();
  u64At = u64Written = u64Kept = 0;
  return OpenHidden(pError);
}

bool CSaveFile::WriteAt(const char* pBytes, size_t uCount, uint64_t u64Where) {
  return WriteAllAt(iFd, pBytes, uCount, u64Where);
}

bool CSaveFile::FlushPieces() {
  const bool bOk = WriteAt(strPieces.data(), strPieces.size(), u64PiecesAt);
  strPieces.clear();
  return bOk;
}

bool CSaveFile::Write(const char* pBytes, size_t uCount) {
  u64Written += uCount;
  if (strPieces.empty()) u64PiecesAt = u64At;
  u64At += uCount;
  // Large bytes go at once; the pieces before them first, in their place.
  if (uCount >= PIECES_BYTES) return FlushPieces() && WriteAt(pBytes, uCount, u64At - uCount);
  strPieces.append(pBytes, uCount);
  return strPieces.size() < PIECES_BYTES || FlushPieces();
}

bool CSaveFile::WriteFrame(const CPackedBytes::SPart& part) {
  writing.mapParts[u64At] = part;
  const auto it = mapInPlace.find(u64At);
  // What the hidden file holds here already: the same frame (never changed once made), or the
  // first bytes of these of the same spill file (which only grows).
  uint64_t u64InPlace = 0;
  if (it != mapInPlace.end()) {
    const CPackedBytes::SPart& held = it->second;
    if (part.pFrame != nullptr && held.pFrame == part.pFrame) u64InPlace = part.u64Size;
    if (part.pSpill != nullptr && held.pSpill == part.pSpill && held.u64At == part.u64At) {
      u64InPlace = std::min(held.u64Size, part.u64Size);
    }
  }
  if (u64InPlace > 0) {
    // The pieces before it end where it begins.
    if (!strPieces.empty() && !FlushPieces()) return false;
    u64At += u64InPlace;
    u64Kept += u64InPlace;
  }
  const uint64_t u64Rest = part.u64Size - u64InPlace;
  if (u64Rest == 0) return true;
  if (part.pFrame != nullptr) return Write(part.pFrame->data(), part.pFrame->size());
  // A spill file's bytes go from file to file; the pieces before them first, in their place.
  if (!strPieces.empty() && !FlushPieces()) return false;
  if (!part.pSpill->CopyTo(part.u64At + u64InPlace, u64Rest, iFd, u64At)) return false;
  u64At += u64Rest;
  u64Written += u64Rest;
  return true;
}

bool CSaveFile::End(std::string* pError) {
  struct stat info;
  if (!FlushPieces() || ftruncate(iFd, static_cast<off_t>(u64At)) != 0 || fstat(iFd, &info) != 0) {
    *pError = strerror(errno);
    return false;
  }
  writing.size = info.st_size;
  writing.i64MtimeNs = MtimeNs(info);
  return true;
}

bool CSaveFile::Commit(std::string* pError) {
  // On the disk before it takes the target's name: a lost machine leaves one whole save.
  if (fdatasync(iFd) != 0) {
    *pError = strerror(errno);
    return false;
  }
  struct stat target;
  const bool bPlainTarget = lstat(strTarget.c_str(), &target) == 0 && S_ISREG(target.st_mode) && target.st_nlink == 1;
  bool bExchanged = false;
  if (bExchange && bPlainTarget) {
    bExchanged = renameat2(AT_FDCWD, strHidden.c_str(), AT_FDCWD, strTarget.c_str(), RENAME_EXCHANGE) == 0;
    // A file system that cannot exchange names: renamed over, from now on.
    if (!bExchanged && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) bExchange = false;
  }
  if (!bExchanged && rename(strHidden.c_str(), strTarget.c_str()) != 0) {
    *pError = strerror(errno);
    return false;
  }
  close(iFd);
  iFd = -1;
  // The hidden name now holds the target's old file, or nothing (and the old file is gone).
  if (!bExchanged) vHeld.clear();
  vHeld.push_back(std::move(writing));
  writing = SHeld();
  mapInPlace.clear();
  if (vHeld.size() > 2) vHeld.erase(vHeld.begin());
  return true;
}

void CSaveFile::Abandon() {
  if (iFd >= 0) close(iFd);
  iFd = -1;
  strPieces.clear();
  unlink(strHidden.c_str());
  // What the files hold is no longer known for sure.
  vHeld.clear();
  mapInPlace.clear();
  writing = SHeld();
}
