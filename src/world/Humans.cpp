// CHuman. Not built yet: only what the program needs to link.
#include "world/Humans.h"

CHuman::CHuman()
    : eLivingStatus(HEALTHY),
      eMovingStatus(NOTMOVING),
      pCity(nullptr),
      fHomeX(0),
      fHomeY(0),
      fWorkX(0),
      fWorkY(0),
      fCurrentX(0),
      fCurrentY(0),
      fDistanceWorkX(0),
      fDistanceHomeX(0),
      fDistanceWorkY(0),
      fDistanceHomeY(0) {}
