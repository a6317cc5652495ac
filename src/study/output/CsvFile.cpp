#include "study/output/CsvFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

CCsvFile::~CCsvFile() {
  if (iFd >= 0) close(iFd);
}

bool CCsvFile::Create(const std::string& strPathIn, const std::string& strHeader, std::string* pError, bool* pCreated,
                      const std::string* pStart) {
  strPath = strPathIn;
  *pCreated = false;
  // Not blocking: a pipe put in the file's place never holds up the start.
  iFd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
  struct stat fileStatus;
  const bool bRegularFile = iFd >= 0 && fstat(iFd, &fileStatus) == 0 && S_ISREG(fileStatus.st_mode);
  if (!bRegularFile) {
    *pError = "cannot create " + strPath + ": " + (iFd < 0 ? strerror(errno) : "not a regular file");
    if (iFd >= 0) close(iFd);
    iFd = -1;
    return false;
  }
  fcntl(iFd, F_SETFL, fcntl(iFd, F_GETFL) & ~O_NONBLOCK);
  *pCreated = true;
  if (pStart != nullptr) {
    strRows = *pStart;
  } else {
    AppendRow(strHeader);
  }
  return Flush(pError);
}

void CCsvFile::CreateInMemory(const std::string& strHeader, const std::string* pStart) {
  bText = true;
  bInMemory = true;
  if (pStart != nullptr) {
    strRows = *pStart;
  } else {
    AppendRow(strHeader);
  }
  std::string strNone;
  Flush(&strNone);
}

void CCsvFile::AppendRow(const std::string& strRow) {
  strRows += strRow;
  strRows += '\n';
}

bool CCsvFile::Flush(std::string* pError) {
  if (bInMemory && !bFailed) {
    strText += strRows;
    if (bKeep && !strRows.empty()) {
      KeepRows();
    } else {
      strRows.clear();
    }
    return true;
  }
  if (bFailed || iFd < 0) {
    if (bFailed) *pError = "cannot write " + strPath;
    return !bFailed;
  }
  if (strRows.empty()) return true;
  const bool bOk = WriteAll(strRows.data(), strRows.size(), pError);
  if (bOk && bText) strText += strRows;
  // Rows that could not be written are dropped.
  if (bOk && bKeep) {
    KeepRows();
  } else {
    strRows.clear();
  }
  return bOk;
}

// The rows just written join the last piece where its room holds them (a tick's few rows), else
// become a piece of their own, uncopied, and the next rows are collected in a piece of room.
void CCsvFile::KeepRows() {
  constexpr size_t PIECE_BYTES = size_t{1} << 20;
  if (!vKept.empty() && vKept.back().capacity() - vKept.back().size() >= strRows.size()) {
    uKeptBytes += strRows.size();
    vKept.back() += strRows;
    strRows.clear();
    return;
  }
  PackKept();  // no row joins the pieces kept so far now
  uKeptBytes += strRows.size();
  vKept.push_back(std::move(strRows));
  strRows.clear();  // a moved-from string is only valid
  if (!vRoom.empty()) {
    strRows.swap(vRoom.back());
    vRoom.pop_back();
  }
  strRows.reserve(PIECE_BYTES);
}

// Beyond PACK_BYTES kept, the pieces no row joins any more (all of them: a new one is begun next)
// are packed, each as a frame of its own, as the save would pack it, into the spill file.
void CCsvFile::PackKept() {
  constexpr size_t PACK_BYTES = size_t{4} << 20;
  constexpr size_t ROOM_PIECES = 2;
  if (uKeptBytes < PACK_BYTES) return;
  if (packedKept.Spill() == nullptr && strKeepError.empty()) {
    std::shared_ptr<CSpillFile> pSpill = CSpillFile::Make(strSpillBeside, &strKeepError);
    if (pSpill != nullptr) packedKept = CPackedBytes(std::move(pSpill));
  }
  for (std::string& strPiece : vKept) {
    // Rows that cannot be kept are dropped: the next save fails and says why.
    if (strKeepError.empty() && !packedKept.Append(strPiece.data(), strPiece.size())) strKeepError = strerror(errno);
    strPiece.clear();
    if (vRoom.size() < ROOM_PIECES) vRoom.push_back(std::move(strPiece));
  }
  vKept.clear();
  uKeptBytes = 0;
}

bool CCsvFile::TakeWritten(CPackedBytes* pPacked, std::vector<std::string>* pPieces, std::string* pError) {
  // The room handed in replaces what was left (a peak's many pieces are not held on to for ever).
  vRoom.clear();
  for (std::string& strPiece : *pPieces) {
    strPiece.clear();
    vRoom.push_back(std::move(strPiece));
  }
  pPieces->clear();
  pPieces->swap(vKept);
  uKeptBytes = 0;
  // Their place handed over (bound to no spill file: the file's next rows go on at its end).
  *pPacked = CPackedBytes();
  pPacked->Append(packedKept);
  packedKept = CPackedBytes(packedKept.Spill());
  if (strKeepError.empty()) return true;
  *pError = strKeepError;
  return false;
}

bool CCsvFile::WriteAll(const char* pData, size_t uCount, std::string* pError) {
  size_t uDone = 0;
  while (uDone < uCount) {
    const ssize_t iWritten = write(iFd, pData + uDone, uCount - uDone);
    if (iWritten < 0 && errno == EINTR) continue;
    if (iWritten <= 0) {
      *pError = "cannot write " + strPath + ": " + strerror(iWritten < 0 ? errno : ENOSPC);
      bFailed = true;
      // Whatever part of the rows got through is cut off again: the file ends on a complete row.
      if (ftruncate(iFd, static_cast<off_t>(llWritten)) == 0) lseek(iFd, static_cast<off_t>(llWritten), SEEK_SET);
      return false;
    }
    uDone += static_cast<size_t>(iWritten);
  }
  llWritten += static_cast<long long>(uCount);
  return true;
}

bool CCsvFile::Close(std::string* pError) {
  const bool bOk = Flush(pError);
  bInMemory = false;
  if (iFd >= 0) {
    close(iFd);
    iFd = -1;
  }
  return bOk;
}

std::string CsvField(const std::string& strText) {
  if (strText.find_first_of(",\"\r\n") == std::string::npos) return strText;
  std::string strQuoted = "\"";
  for (char c : strText) {
    if (c == '"') strQuoted += '"';
    strQuoted += c;
  }
  return strQuoted + "\"";
}
