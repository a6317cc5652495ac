// CPropertySection: the keys and values of one section of the property bag.
// No locking of its own; the owning bag decides who may call it.
#pragma once

#include <map>
#include <string>

class CPropertySection {
 public:
  virtual ~CPropertySection();
  // SetValueString(key, ""): removes the key. Always 0.
  virtual long RemoveProperty(const char* pKey);

  // Stores key and value trimmed; an empty (or null) value removes the key instead. Always 0.
  long SetValueString(const char* pKey, const char* pValue);
  // 0 when found; else the default is copied and 20052, or with a null default 20051 (target untouched).
  long GetValueString(const char* pKey, std::string* pValue, const char* pDefault);

  const std::map<std::string, std::string>& Properties() const { return mapProperties; }

 private:
  std::map<std::string, std::string> mapProperties;
};
