// CAtomicFile: a file written under a temporary name beside its target and renamed over the
// target once it is whole, so the target holds either what it held before or the whole new file,
// never a part of it (a full disk, a killed process). The temporary name is hidden
// (".<name>.<pid>.<n>.tmp") and removed again when the file is not committed.
// Threads: one at a time.
#pragma once

#include <cstdio>
#include <string>

class CAtomicFile {
 public:
  CAtomicFile() = default;
  ~CAtomicFile();  // removes an uncommitted file
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Creates the temporary file. False with *pError (the reason alone, e.g. "No such file or
  // directory", or "its hidden file ./.x.4711.0.tmp is in the way (File exists)" when something
  // holds the temporary name) when it cannot be made, or when the target is a folder or not a
  // regular file.
  bool Open(const std::string& strTarget, std::string* pError);
  FILE* File() const { return pFile; }
  // Closes the file and renames it over the target; false with *pError, the temporary file gone.
  bool Commit(std::string* pError);
  // Closes and removes the temporary file; the target is not touched.
  void Abandon();

  // Whether the target could be written now (a temporary file is made beside it and removed).
  static bool CanCreate(const std::string& strTarget, std::string* pError);
  // A new hidden name beside the target (".<name>.<pid>.<n>.tmp"), as the temporary file's.
  static std::string HiddenName(const std::string& strTarget);

 private:
  std::string strTarget, strTemporary;
  FILE* pFile = nullptr;
};
