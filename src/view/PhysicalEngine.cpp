// The simulation view. Not built yet.
#include "view/PhysicalEngine.h"

CPhysicsEngine::CPhysicsEngine() : pHumanVector(nullptr), pCityVector(nullptr) {}
CPhysicsEngine::~CPhysicsEngine() = default;

bool CPhysicsEngine::SetHumanVector(std::vector<CHuman*>* pHumans) {
  pHumanVector = pHumans;
  return true;
}

bool CPhysicsEngine::SetCityVector(std::vector<CCity*>* pCities) {
  pCityVector = pCities;
  return true;
}

bool CPhysicsEngine::OnUserCreate() { return true; }
bool CPhysicsEngine::OnUserUpdate(float) { return false; }
