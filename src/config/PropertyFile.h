// CPropertyFile: the file side and the error state of a property bag.
// Used on the main thread during start-up only; no locking of its own.
#pragma once

#include <string>
#include <vector>

class CPropertyFile {
 public:
  CPropertyFile();
  virtual const char* GetErrorDescription(long lCode);
  virtual void ResetLastError();
  virtual void SetLastError(long lError);
  virtual long GetLastError();
  virtual void SetConfFileName(const char* pName);
  virtual ~CPropertyFile();

  // Normalises the name (trimmed, '\' turned into '/'); true when it was taken up before,
  // otherwise it is remembered and the result is false.
  bool FileAlreadyRead(const char* pName);

  // The whole file in a new zero-filled buffer of its size plus 100 bytes, owned by the caller
  // (delete[]); null on failure, with lLastError set.
  char* GetContent(const char* pName);

 protected:
  std::vector<std::string> vReadFiles;
  char szErrorText[128];
  long lLastError;
  std::string strConfFileName;
};
