// A bag's whole content as one line of text, for comparing with the expected content of a case.
#pragma once

#include <string>

#include "config/PropertyBag.h"

namespace morvex_test {

// "[Section]key=value;key=value;[Other]" in the bag's own order; an empty section shows as "[Name]".
inline std::string DumpBag(const CPropertyBag& bag) {
  std::string strDump;
  for (const auto& section : bag.Sections()) {
    strDump += "[" + section.first + "]";
    for (const auto& property : section.second.Properties()) strDump += property.first + "=" + property.second + ";";
  }
  return strDump;
}

}  // namespace morvex_test
