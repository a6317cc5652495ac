// Population generation and the first sick. Not built yet.
#include "world/Country.h"

long CCountry::SetPopulation() { return 0; }

long CCountry::SetLivingStatuses() { return 0; }
