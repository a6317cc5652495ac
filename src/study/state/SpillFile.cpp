#include "study/state/SpillFile.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "study/state/FilePath.h"

bool WriteAllAt(int iFd, const char* pBytes, size_t uCount, uint64_t u64At) {
  while (uCount > 0) {
    const ssize_t iDone = pwrite(iFd, pBytes, uCount, static_cast<off_t>(u64At));
    if (iDone < 0 && errno == EINTR) continue;
    if (iDone <= 0) {
      if (iDone == 0) errno = ENOSPC;
      return false;
    }
    pBytes += iDone;
    uCount -= static_cast<size_t>(iDone);
    u64At += static_cast<uint64_t>(iDone);
  }
  return true;
}

std::shared_ptr<CSpillFile> CSpillFile::Make(const std::string& strBeside, std::string* pError) {
  const std::string strFolder = FolderOf(strBeside);
  int iFd = open(strFolder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  // A file system without unnamed files: a hidden one, gone from the folder at once.
  if (iFd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    const size_t uSlash = strBeside.rfind('/');
    std::string strTemplate = strFolder + "/." + strBeside.substr(uSlash == std::string::npos ? 0 : uSlash + 1) +
                              ".spill." + std::to_string(getpid()) + ".XXXXXX";
    std::vector<char> vName(strTemplate.begin(), strTemplate.end());
    vName.push_back('\0');
    iFd = mkostemp(vName.data(), O_CLOEXEC);
    if (iFd >= 0) unlink(vName.data());
  }
  if (iFd < 0) {
    *pError = strerror(errno);
    return nullptr;
  }
  return std::shared_ptr<CSpillFile>(new CSpillFile(iFd));
}

CSpillFile::~CSpillFile() { close(iFd); }

bool CSpillFile::Append(const char* pBytes, size_t uCount) {
  if (!WriteAllAt(iFd, pBytes, uCount, u64Size)) return false;
  u64Size += uCount;
  return true;
}

bool CSpillFile::AppendCopy(const CSpillFile& from, uint64_t u64At, uint64_t u64Count) {
  if (!from.CopyTo(u64At, u64Count, iFd, u64Size)) return false;
  u64Size += u64Count;
  return true;
}

bool CSpillFile::ReadAt(uint64_t u64At, char* pTo, size_t uCount) const {
  while (uCount > 0) {
    const ssize_t iRead = pread(iFd, pTo, uCount, static_cast<off_t>(u64At));
    if (iRead < 0 && errno == EINTR) continue;
    if (iRead <= 0) {
      if (iRead == 0) errno = EIO;  // never appended
      return false;
    }
    pTo += iRead;
    uCount -= static_cast<size_t>(iRead);
    u64At += static_cast<uint64_t>(iRead);
  }
  return true;
}

bool CSpillFile::CopyTo(uint64_t u64At, uint64_t u64Count, int iTo, uint64_t u64To) const {
  while (u64Count > 0) {
    loff_t llFrom = static_cast<loff_t>(u64At), llTo = static_cast<loff_t>(u64To);
    const ssize_t iDone = copy_file_range(iFd, &llFrom, iTo, &llTo, u64Count, 0);
    if (iDone < 0 && errno == EINTR) continue;
    // Nothing copied (some file systems copy nothing, or refuse): by hand below, which tells a
    // spill file cut short from one that cannot be read.
    if (iDone == 0 || (iDone < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))) {
      break;
    }
    if (iDone < 0) return false;
    u64At += static_cast<uint64_t>(iDone);
    u64To += static_cast<uint64_t>(iDone);
    u64Count -= static_cast<uint64_t>(iDone);
  }
  constexpr size_t PIECE_BYTES = size_t{1} << 20;
  std::vector<char> vPiece(u64Count > 0 ? PIECE_BYTES : 0);
  while (u64Count > 0) {
    const size_t uPiece = u64Count < PIECE_BYTES ? static_cast<size_t>(u64Count) : PIECE_BYTES;
    if (!ReadAt(u64At, vPiece.data(), uPiece) || !WriteAllAt(iTo, vPiece.data(), uPiece, u64To)) return false;
    u64At += uPiece;
    u64To += uPiece;
    u64Count -= uPiece;
  }
  return true;
}

void CSpillFile::Forget(uint64_t u64At, uint64_t u64Count) const {
  if (u64Count == 0) return;
  // Best effort: a file system that cannot punch holes keeps the room until the end.
  (void)fallocate(iFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(u64At),
                  static_cast<off_t>(u64Count));
}
