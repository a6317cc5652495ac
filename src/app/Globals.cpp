// The program's three globals, alone in their file: the normal run's world, threads and view name
// them from beneath app, so every program links this file itself rather than finding it in a
// library after the layers that use it.
#include "frame/Helper.h"
#include "view/PhysicalEngine.h"
#include "world/Country.h"

// Constructed in this order before main and destroyed in reverse order at exit.
CGlobal glb;
CCountry country;
CPhysicsEngine visualField;
