#include "study/HumanSections.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "study/StateBytes.h"
#include "world/Humans.h"

namespace {

// Where a human stands: most stand at home or at work, exactly, or are on a walk that began there,
// and need no position saved.
enum : uint8_t { STANDS_AT_HOME = 0, STANDS_AT_WORK = 1, STANDS_ELSEWHERE = 2, STANDS_ON_WAY = 3 };

// Longer walks than this keep their positions: working one out takes a loop a step.
constexpr uint64_t MAX_WALK_STEPS = 1024;

// Where a walk from fFrom towards fTo stands after uSteps steps, each as a tick takes it (see
// CStudyEngine::MoveOne). This file is built without fused multiply-adds, so that any build of
// Morvex works a walk out to the same bits.
float Walked(float fFrom, float fTo, float fShare, uint64_t u64Steps) {
  for (uint64_t k = 0; k < u64Steps; ++k) fFrom += (fTo - fFrom) * fShare;
  return fFrom;
}

// Where a walk of u64Steps steps stands, from home to work when bToWork, else from work to home.
void WalkedFrom(bool bToWork, float fHomeX, float fHomeY, float fWorkX, float fWorkY, float fShare, uint64_t u64Steps,
                float* pX, float* pY) {
  *pX = bToWork ? Walked(fHomeX, fWorkX, fShare, u64Steps) : Walked(fWorkX, fHomeX, fShare, u64Steps);
  *pY = bToWork ? Walked(fHomeY, fWorkY, fShare, u64Steps) : Walked(fWorkY, fHomeY, fShare, u64Steps);
}

// The steps a human on its way has taken by the end of tick u64Tick (one in each tick from the one
// its journey began in), or 0 when it cannot be on a walk: dead, not walking, a journey not begun
// before, or too long.
uint64_t StepsWalked(uint8_t uStatus, uint8_t uMoving, uint32_t uJourneyStart, uint64_t u64Tick) {
  if (uStatus == DEAD || uMoving == NOTMOVING || uJourneyStart > u64Tick) return 0;
  const uint64_t u64Steps = u64Tick - uJourneyStart + 1;
  return u64Steps <= MAX_WALK_STEPS ? u64Steps : 0;
}

// A human's byte of the section humans.state: its status, its walk, whether its goal is its work
// place, and where it stands. Four arrays in one, which packs in a quarter of the time.
uint8_t HumanByte(uint8_t uStatus, uint8_t uMoving, uint8_t uAtWork, uint8_t uStands) {
  return static_cast<uint8_t>(uStatus | uMoving << 3 | uAtWork << 5 | uStands << 6);
}

// Bit for bit: a position is saved only when it is not exactly a home, a work place or a walk's.
bool SameFloat(float a, float b) {
  uint32_t uA = 0, uB = 0;
  memcpy(&uA, &a, sizeof(a));
  memcpy(&uB, &b, sizeof(b));
  return uA == uB;
}

// Calls f(human, home) for every human in order, city by city and family by family (as HomeOf
// counts them, without a division a human); the cities must fit the humans.
template <typename F>
void ForEachHome(const SStudyState& s, F&& f) {
  for (size_t c = 0; c < s.vCities.size(); ++c) {
    const SStudyCity& city = s.vCities[c];
    const size_t uEnd = static_cast<size_t>(s.CityEnd(c));
    size_t uHome = static_cast<size_t>(city.u64FirstHome), uInFamily = 0;
    for (size_t i = static_cast<size_t>(city.u64FirstHuman); i < uEnd; ++i) {
      f(i, uHome);
      if (++uInFamily == city.uFamilyUnit) {
        uInFamily = 0;
        ++uHome;
      }
    }
  }
}

}  // namespace

// The humans' bytes (HumanBytes) from a copy of their arrays in the world, and the positions of
// those who stand neither at home nor at work nor on a walk begun there (the dead on their way,
// those who turned back midway) in order, x then y.
void HumanBytes(const SHumansCopy& c, const char* pJourneyStart, const SStudyState& world, std::string* pHumans,
                std::string* pElsewhere, std::string* pWalk) {
  // Laid out as CBytesOut::PutVector lays them (a count, then the values), filled in place: a
  // vector copied into the section afterwards would cost as much again.
  const size_t uHumans = world.Size();
  const uint64_t u64Count = uHumans;
  pHumans->assign(sizeof(u64Count) + uHumans, '\0');
  memcpy(&(*pHumans)[0], &u64Count, sizeof(u64Count));
  uint8_t* pBytes = reinterpret_cast<uint8_t*>(&(*pHumans)[sizeof(u64Count)]);
  // Few keep a position: they are added one by one.
  std::vector<float> vElsewhere;
  // The arrays in locals: the stores through char pointers would make the compiler load them anew
  // for every human.
  const float *pX = c.vX.data(), *pY = c.vY.data(), *pHomeX = world.vHomeX.data(), *pHomeY = world.vHomeY.data();
  const float *pWorkX = world.vWorkX.data(), *pWorkY = world.vWorkY.data();
  const uint8_t *pStatus = c.vStatus.data(), *pMoving = c.vMoving.data(), *pAtWork = c.vAtWork.data();
  const float fShare = c.fWalkShare;
  // Whether human i stands where its walk from home or work has brought it, to the bit.
  const auto onWay = [&](size_t i, size_t uHome) -> bool {
    if (pJourneyStart == nullptr) return false;
    uint32_t uJourneyStart = 0;
    memcpy(&uJourneyStart, pJourneyStart + i * sizeof(uJourneyStart), sizeof(uJourneyStart));
    const uint64_t u64Steps = StepsWalked(pStatus[i], pMoving[i], uJourneyStart, c.u64Tick);
    if (u64Steps == 0) return false;
    float fX = 0.0f, fY = 0.0f;
    WalkedFrom(pAtWork[i] != 0, pHomeX[uHome], pHomeY[uHome], pWorkX[i], pWorkY[i], fShare, u64Steps, &fX, &fY);
    return SameFloat(fX, pX[i]) & SameFloat(fY, pY[i]);
  };
  ForEachHome(world, [&](size_t i, size_t uHome) {
    const float fX = pX[i], fY = pY[i];
    const bool bHome = SameFloat(fX, pHomeX[uHome]) & SameFloat(fY, pHomeY[uHome]);
    const bool bWork = SameFloat(fX, pWorkX[i]) & SameFloat(fY, pWorkY[i]);
    unsigned uStands = bHome ? STANDS_AT_HOME : STANDS_ELSEWHERE - bWork;
    if (uStands == STANDS_ELSEWHERE) {
      if (onWay(i, uHome)) {
        uStands = STANDS_ON_WAY;
      } else {
        vElsewhere.push_back(fX);
        vElsewhere.push_back(fY);
      }
    }
    pBytes[i] = HumanByte(pStatus[i], pMoving[i], pAtWork[i], static_cast<uint8_t>(uStands));
  });
  CBytesOut elsewhere;
  elsewhere.PutVector(vElsewhere);
  *pElsewhere = std::move(elsewhere.Bytes());
  CBytesOut walk;
  walk.Put<float>(fShare);
  *pWalk = std::move(walk.Bytes());
}

// The statuses, walks and goals from HumanBytes' sections, and where each stands; false when the
// sections do not hold a byte of those values for each human and a position for each elsewhere.
bool ReadHumanBytes(const std::string& strHumans, const std::string& strElsewhere, const std::string* pWalk,
                    SStudyState* p, std::vector<uint8_t>* pStands, std::vector<float>* pElsewhere, float* pWalkShare) {
  CBytesIn humans(strHumans), elsewhere(strElsewhere);
  std::vector<uint8_t> vBytes;
  if (!humans.GetVector(&vBytes) || !humans.Done() || !elsewhere.GetVector(pElsewhere) || !elsewhere.Done()) {
    return false;
  }
  *pWalkShare = 0.0f;
  if (pWalk != nullptr) {
    CBytesIn walk(*pWalk);
    if (!walk.Get(pWalkShare) || !walk.Done() || !(*pWalkShare > 0.0f && *pWalkShare <= 1.0f)) return false;
  }
  const uint8_t uMostStands = pWalk != nullptr ? STANDS_ON_WAY : STANDS_ELSEWHERE;
  const size_t uHumans = vBytes.size();
  p->vStatus.resize(uHumans);
  p->vMoving.resize(uHumans);
  p->vAtWork.resize(uHumans);
  pStands->resize(uHumans);
  size_t uElsewhere = 0;
  for (size_t i = 0; i < uHumans; ++i) {
    const uint8_t u = vBytes[i];
    p->vStatus[i] = u & 7;
    p->vMoving[i] = (u >> 3) & 3;
    p->vAtWork[i] = (u >> 5) & 1;
    (*pStands)[i] = u >> 6;
    if (p->vStatus[i] < HEALTHY || p->vStatus[i] > DEAD || p->vMoving[i] < NOTMOVING || (*pStands)[i] > uMostStands) {
      return false;
    }
    uElsewhere += (*pStands)[i] == STANDS_ELSEWHERE;
  }
  return pElsewhere->size() == 2 * uElsewhere;
}

// The positions from where each human stands, for humans and cities that fit together.
bool PlaceHumans(const std::vector<uint8_t>& vStands, const std::vector<float>& vElsewhere, float fWalkShare,
                 uint64_t u64Tick, SStudyState* p) {
  p->vX.resize(p->Size());
  p->vY.resize(p->Size());
  size_t uNext = 0;
  bool bOk = p->vJourneyStart.size() == p->Size();
  ForEachHome(*p, [&](size_t i, size_t uHome) {
    if (vStands[i] == STANDS_AT_HOME) {
      p->vX[i] = p->vHomeX[uHome];
      p->vY[i] = p->vHomeY[uHome];
    } else if (vStands[i] == STANDS_AT_WORK) {
      p->vX[i] = p->vWorkX[i];
      p->vY[i] = p->vWorkY[i];
    } else if (vStands[i] == STANDS_ELSEWHERE) {
      p->vX[i] = vElsewhere[uNext++];
      p->vY[i] = vElsewhere[uNext++];
    } else {
      const uint64_t u64Steps = bOk ? StepsWalked(p->vStatus[i], p->vMoving[i], p->vJourneyStart[i], u64Tick) : 0;
      bOk = bOk && u64Steps > 0;
      WalkedFrom(p->vAtWork[i] != 0, p->vHomeX[uHome], p->vHomeY[uHome], p->vWorkX[i], p->vWorkY[i], fWalkShare,
                 u64Steps, &p->vX[i], &p->vY[i]);
    }
  });
  return bOk;
}
