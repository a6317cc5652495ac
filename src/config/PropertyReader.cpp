// The property file reader. Not built yet: stands empty so the program links.
#include "config/PropertyBag.h"

long CPropertyBag::ReadProperties(const char* pName) {
  (void)pName;
  return ERR_NOERROR;
}

char* FindStartOfLine(char* p, bool bTerminate) {
  (void)bTerminate;
  return p;
}
