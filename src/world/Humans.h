// CHuman: one simulated person with its positions, statuses and time stamps.
// Threads: population generation (main thread, before the run) uses the unlocked set-up
// operations; during the run the movement thread moves it and owns eMovingStatus, the
// simulation workers call OnThreadCall, the infection scans and the view read it. Every
// operation marked "locked" holds mtxHuman for its one access and never calls another locked one.
#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <vector>

class CCity;

enum LIVINGSTATUS : int { HEALTHY = 1, CURED = 2, INFECTED = 3, SICK = 4, DEAD = 5 };
enum MOVESTATUS : int { NOTMOVING = 1, MOVINGTOWORK = 2, MOVINGTOHOME = 3 };

class CHuman {
 public:
  CHuman();
  CHuman(const CHuman&) = delete;
  CHuman& operator=(const CHuman&) = delete;

  // Set-up, unlocked.
  long InitPositions(float fHX, float fHY, float fWX, float fWY, float fCX, float fCY);
  void GetDistanceWork(float* pX, float* pY);
  void GetDistanceHome(float* pX, float* pY);
  long SetCityPointer(CCity* pCityOfHuman);  // 205 for null
  CCity* GetCity();                          // locked

  // Moving status: only the movement thread touches it during the run, so no lock.
  void SetMovingStatus(MOVESTATUS eStatus);
  MOVESTATUS GetMoveStatus() { return eMovingStatus; }

  // Locked accessors.
  void SetLivingStatus(LIVINGSTATUS eStatus);
  LIVINGSTATUS GetLivingStatus();
  float GetCurrentX();
  float GetCurrentY();
  long SetCurrentPos(float fX, float fY);
  long SetHome(float fX, float fY);
  long SetWork(float fX, float fY);
  long GetCurrentPos(float* pX, float* pY);
  long GetHome(float* pX, float* pY);
  long GetWork(float* pX, float* pY);
  boost::posix_time::ptime GetSickStartTime();
  boost::posix_time::ptime GetMoveStartTime();
  void SetStartTimeSickness();
  void SetMoveStartTime();

  void Kill();        // locked: DEAD, then home and work become the current position
  void MoveToWork();  // locked: one movement step towards work
  void MoveToHome();  // locked: one movement step towards home

  // The worker call and the sickness step (Sickness.cpp).
  void OnThreadCall(std::vector<CHuman*>* pHumans);
  void ProcessSickness(std::vector<CHuman*>* pHumans);

 private:
  LIVINGSTATUS eLivingStatus;
  MOVESTATUS eMovingStatus;
  CCity* pCity;
  boost::posix_time::ptime ptSickStartTime;
  boost::posix_time::ptime ptMoveStartTime;
  float fHomeX, fHomeY;
  float fWorkX, fWorkY;
  float fCurrentX, fCurrentY;
  float fDistanceWorkX;
  float fDistanceHomeX;
  float fDistanceWorkY;
  float fDistanceHomeY;
  boost::mutex mtxHuman;

  // One movement step towards the target; the caller holds mtxHuman.
  void StepTowards(float fTargetX, float fTargetY, float fMovingSpeed);
};

// Travel time in seconds of one journey: a tenth of the cycle duration (computed in double),
// 0.2 s when the duration is not positive.
float TravelTimeOfCycle(long lCycleTime);

// Share of the remaining way covered by one step: frame time / travel time, kept within 0 to 1
// so that a long frame never carries a human past its target.
float StepShare(float fFrameTime, float fMovingSpeed);
