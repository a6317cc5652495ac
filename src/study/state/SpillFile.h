// CSpillFile: packed bytes kept on the disk instead of in memory, so that the rows a long run keeps
// for its saves cost it no memory. A file without a name (O_TMPFILE) in the folder of the file it
// serves, so that its room is taken on that file's disk and nothing is left behind however the
// process ends; where the file system cannot make one, a hidden file made there and unlinked at
// once. It only grows: bytes once appended never change, so whoever holds their place may read
// them at any time.
// Threads: Append on one thread at a time; reading, copying and forgetting bytes already appended
// (their place handed over under a lock) on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// pwrite until every byte is written; false with errno set (ENOSPC when nothing more goes in).
bool WriteAllAt(int iFd, const char* pBytes, size_t uCount, uint64_t u64At);

class CSpillFile {
 public:
  // A new spill file beside strBeside (in its folder); null with *pError (the reason alone).
  static std::shared_ptr<CSpillFile> Make(const std::string& strBeside, std::string* pError);
  ~CSpillFile();
  CSpillFile(const CSpillFile&) = delete;
  CSpillFile& operator=(const CSpillFile&) = delete;

  // At the end; false with errno set (the end is where it was: a part written is written over).
  bool Append(const char* pBytes, size_t uCount);
  // Bytes of another spill file, at the end; false with errno set.
  bool AppendCopy(const CSpillFile& from, uint64_t u64At, uint64_t u64Count);
  uint64_t Size() const { return u64Size; }  // the appending thread's
  // u64Count bytes from u64At into pTo; false with errno set.
  bool ReadAt(uint64_t u64At, char* pTo, size_t uCount) const;
  // u64Count bytes from u64At into the file iFd at u64To (in the kernel where it can); false with
  // errno set.
  bool CopyTo(uint64_t u64At, uint64_t u64Count, int iFd, uint64_t u64To) const;
  // These bytes will not be read again: their room on the disk is given back where it can be.
  void Forget(uint64_t u64At, uint64_t u64Count) const;
  int Fd() const { return iFd; }

 private:
  explicit CSpillFile(int iFdIn) : iFd(iFdIn) {}
  const int iFd;
  uint64_t u64Size = 0;
};
