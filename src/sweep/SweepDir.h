// A folder of a sweep (OUTDIR, its runs folder, a run's folder) held open by its descriptor.
// Everything inside is reached relative to that descriptor and never through a symbolic link: a
// link found where the sweep reads or writes (a run's stdout.txt pointing at another file, a run
// folder pointing elsewhere) is refused with its path, never followed. Files are never written
// in place: they are made afresh under a temporary name and renamed over the old one, so neither
// a link nor a second hard link of the old name carries a write anywhere else.
// Main thread of morvex-sweep; MakeFreshFileAt may also be called in a child between fork and exec.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

enum SWEEPENTRY { ENTRY_MISSING, ENTRY_FILE, ENTRY_FOLDER, ENTRY_LINK, ENTRY_OTHER };

class CSweepDir {
 public:
  CSweepDir() = default;
  ~CSweepDir();
  CSweepDir(const CSweepDir&) = delete;
  CSweepDir& operator=(const CSweepDir&) = delete;

  // OUTDIR itself, as the user names it (links on the way are the user's choice); with bMake it
  // is made first when missing. False with *pProblem.
  bool Open(const std::string& strPath, bool bMake, std::string* pProblem);
  // The folder strName inside parent, never through a link; with bMake made first when missing.
  bool OpenInside(const CSweepDir& parent, const std::string& strName, bool bMake, std::string* pProblem);

  int Fd() const { return iFd; }
  const std::string& Path() const { return strPath; }
  std::string PathOf(const std::string& strName) const { return strPath + "/" + strName; }

  // What strName is, the name itself and not what a link points at.
  SWEEPENTRY EntryOf(const std::string& strName) const;
  // False with *pProblem when strName is a symbolic link.
  bool RefuseLink(const std::string& strName, std::string* pProblem) const;
  // The regular file strName opened for reading, or -1 with *pProblem (missing, a link, not a
  // regular file). The caller closes it.
  int OpenFile(const std::string& strName, std::string* pProblem) const;
  // The whole regular file strName; false with *pProblem.
  bool ReadFile(const std::string& strName, std::string* pText, std::string* pProblem) const;
  // Size and FNV-1a 64 hash of the regular file strName; false with *pProblem.
  bool HashFile(const std::string& strName, uint64_t* pSize, uint64_t* pHash, std::string* pProblem) const;
  // Writes strName.tmp afresh and renames it to strName, so a reader finds the old file or the
  // whole new one. Refused when either name is a link.
  bool WriteFile(const std::string& strName, const std::string& strText, std::string* pProblem,
                 mode_t iMode = 0644) const;
  // Removes strName (true when it is not there); refused when it is a link or a folder.
  bool RemoveFile(const std::string& strName, std::string* pProblem) const;
  bool Rename(const std::string& strFrom, const std::string& strTo, std::string* pProblem) const;
  // Moves the file strName of this folder to the same name in the folder to (refused when either
  // name is a link), replacing what was there.
  bool MoveTo(const std::string& strName, const CSweepDir& to, std::string* pProblem) const;
  // Removes the folder strName with the files in it (links are removed, never followed); a folder
  // inside it is refused.
  bool RemoveFolder(const std::string& strName, std::string* pProblem) const;
  // The names of the entries, without "." and "..".
  std::vector<std::string> Names() const;
  // True when the folder holds no entry.
  bool IsEmpty() const;

 private:
  std::string Failure(const std::string& strWhat, const std::string& strName, int iError) const;

  int iFd = -1;
  std::string strPath;
};

// Whatever is named szName in the folder iDirFd is removed (a link itself, never its target) and
// made afresh as an empty file for writing; the descriptor, or -1. Only async-signal-safe calls.
int MakeFreshFileAt(int iDirFd, const char* szName, mode_t iMode);
