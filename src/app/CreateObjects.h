// Start-up step 2: builds the world in `country`. Main thread only.
#pragma once

// SetCities, SetPopulation, SetLivingStatuses; the first non-zero code.
long CreatePlayFieldObjects();
