// CPhysicsEngine: the simulation view. Draws every city as a two-coloured square and every human
// as a dot coloured by its living status, until the simulated duration has passed.
// Set-up (Construct, the two vector setters) on the main thread before the view starts;
// OnUserCreate and OnUserUpdate run on the kit's engine thread.
#pragma once

#include <vector>

#include "kit/PixelGameEngine.h"

class CCity;
class CHuman;

class CPhysicsEngine : public olc::PixelGameEngine {
 public:
  CPhysicsEngine();
  ~CPhysicsEngine() override;

  bool SetHumanVector(std::vector<CHuman*>* pHumans);  // false for an empty vector
  bool SetCityVector(std::vector<CCity*>* pCities);    // false for an empty vector

  bool OnUserCreate() override;
  bool OnUserUpdate(float fElapsedTime) override;

 private:
  std::vector<CHuman*>* pHumanVector;
  std::vector<CCity*>* pCityVector;
};

extern CPhysicsEngine visualField;
