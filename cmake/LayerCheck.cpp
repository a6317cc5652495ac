// The main of a layer's link check (cmake/Layers.cmake): it only has to link. The normal run's
// world and view name the program's globals, which app defines; a layer beneath app that reaches
// them gets them here.
#ifdef MORVEX_CHECK_GLOBALS_WORLD
#include "frame/Helper.h"
#include "world/Country.h"
CGlobal glb;
CCountry country;
#endif
#ifdef MORVEX_CHECK_GLOBALS_VIEW
#include "view/PhysicalEngine.h"
CPhysicsEngine visualField;
#endif

int main() { return 0; }
