// CCountry::SetCities: the named cities on their grid. Not built yet.
#include "world/Country.h"

long CCountry::SetCities() { return 0; }
