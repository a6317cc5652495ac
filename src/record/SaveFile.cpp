#include "record/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "record/AtomicFile.h"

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

std::map<uint64_t, std::shared_ptr<const std::string>> CSaveFile::TakeHeld(const struct stat& info, bool* pOurs) {
  std::map<uint64_t, std::shared_ptr<const std::string>> mapFrames;
  *pOurs = false;
  for (size_t h = 0; h < vHeld.size(); ++h) {
    const SHeld& held = vHeld[h];
    if (held.dev != info.st_dev || held.ino != info.st_ino) continue;
    // Changed since it was written (its size or time): what it holds is not known.
    *pOurs = held.size == info.st_size && held.i64MtimeNs == MtimeNs(info);
    if (*pOurs) mapFrames = held.mapFrames;
    vHeld.erase(vHeld.begin() + static_cast<std::ptrdiff_t>(h));
    break;
  }
  return mapFrames;
}

bool CSaveFile::Begin(std::string* pError) {
  if (iFd >= 0) close(iFd);
  iFd = -1;
  strPieces.clear();
  u64At = u64Written = u64Kept = 0;
  return OpenHidden(pError);
}

bool CSaveFile::WriteAt(const char* pBytes, size_t uCount, uint64_t u64Where) {
  while (uCount > 0) {
    const ssize_t iDone = pwrite(iFd, pBytes, uCount, static_cast<off_t>(u64Where));
    if (iDone < 0 && errno == EINTR) continue;
    if (iDone <= 0) {
      if (iDone == 0) errno = ENOSPC;
      return false;
    }
    pBytes += iDone;
    uCount -= static_cast<size_t>(iDone);
    u64Where += static_cast<uint64_t>(iDone);
  }
  return true;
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

bool CSaveFile::WriteFrame(const std::shared_ptr<const std::string>& pFrame) {
  writing.mapFrames[u64At] = pFrame;
  const auto it = mapInPlace.find(u64At);
  // The same frame (never changed once made) at the same place: the file holds its bytes already.
  if (it != mapInPlace.end() && it->second == pFrame) {
    // The pieces before it end where it begins.
    if (!strPieces.empty() && !FlushPieces()) return false;
    u64At += pFrame->size();
    u64Kept += pFrame->size();
    return true;
  }
  return Write(pFrame->data(), pFrame->size());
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
