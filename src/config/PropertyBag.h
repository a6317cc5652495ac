// CPropertyBag: every setting as text, addressed by section and key, with typed readers and
// the property file reader. No locking of its own: it is filled on the main thread before any
// other thread exists and only read afterwards (CMorvexPropertyBag adds the lock).
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "config/PropertyErrors.h"
#include "config/PropertyFile.h"
#include "config/PropertySection.h"

class CPropertyBag : public CPropertyFile {
 public:
  // Files included by included files ... may nest this deep; the read of a file nested deeper
  // fails with PROP_ERR_READ_FILE. Each level costs a stack frame of the reader, so the limit
  // keeps any chain of includes from overflowing the stack.
  static constexpr int MAX_INCLUDE_DEPTH = 1000;

  CPropertyBag();
  ~CPropertyBag() override;

  // A null or empty section removes every section (20053); otherwise a null key removes the
  // section, a key removes that key (0, also when it was not there); an unknown section gives 20053.
  virtual long RemoveProperties(const char* pSection, const char* pKey);
  // Reads the named file (null: strConfFileName) with its includes into the bag; 0 or an error code.
  virtual long ReadProperties(const char* pName);

  long GetValueString(const char* pSection, const char* pKey, std::string* pValue, const char* pDefault);
  long GetValueLong(const char* pSection, const char* pKey, long* pValue, long lDefault);
  long GetValueFloat(const char* pSection, const char* pKey, float* pValue, float fDefault);
  long GetValueSizeT(const char* pSection, const char* pKey, size_t* pValue, size_t sizeDefault);
  long SetValueString(const char* pSection, const char* pKey, const char* pValue);
  long SetValueLong(const char* pSection, const char* pKey, long lValue);
  long SetValueFloat(const char* pSection, const char* pKey, float fValue);

  const std::map<std::string, CPropertySection>& Sections() const { return mapSections; }

  // The folder that an include naming a relative folder (include ../world.conf) is read from, as
  // the working folder is when "" (the program's own reading). A bag read for a study of another
  // folder's Morvex.conf names that folder, so its includes read as they would from there.
  void SetIncludeFolder(const std::string& strFolder) { strIncludeFolder = strFolder; }
  const std::string& IncludeFolder() const { return strIncludeFolder; }

 private:
  std::map<std::string, CPropertySection> mapSections;
  // Files being read right now, one inside the other (0 between reads).
  int iReadDepth = 0;
  std::string strIncludeFolder;
};

// From p, the start of the next non-empty line (or the terminating zero byte). With bTerminate the
// current line is cut: every '#' passed and every line-end byte skipped become zero bytes.
char* FindStartOfLine(char* p, bool bTerminate);
