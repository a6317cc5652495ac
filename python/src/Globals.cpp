// The normal run's world code that the study reaches names the program's globals, which the
// program defines (src/app/Globals.cpp); the module has its own, which no study uses.
#include "frame/Helper.h"
#include "world/Country.h"

CGlobal glb;
CCountry country;
