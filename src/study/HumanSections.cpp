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

// A place, returned in registers: through pointers, the caller would wait for the stores.
struct SPlace {
  float fX, fY;
};

// Where a walk of u64Steps steps stands, from home to work when bToWork, else from work to home.
// Inlined: a call costs as much as the step nearly everybody has walked at a cycle's end.
[[gnu::always_inline]] inline SPlace WalkedFrom(bool bToWork, float fHomeX, float fHomeY, float fWorkX, float fWorkY,
                                                float fShare, uint64_t u64Steps) {
  return bToWork ? SPlace{Walked(fHomeX, fWorkX, fShare, u64Steps), Walked(fHomeY, fWorkY, fShare, u64Steps)}
                 : SPlace{Walked(fWorkX, fHomeX, fShare, u64Steps), Walked(fWorkY, fHomeY, fShare, u64Steps)};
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

// Calls f(human, home) for humans [uFirst, uEnd) in order, city by city and family by family (as
// HomeOf counts them, without a division a human); the cities must fit the humans.
template <typename F>
void ForEachHome(const SStudyState& s, size_t uFirst, size_t uEnd, F&& f) {
  for (size_t c = 0; c < s.vCities.size(); ++c) {
    const SStudyCity& city = s.vCities[c];
    const size_t uCityFirst = static_cast<size_t>(city.u64FirstHuman);
    const size_t uCityEnd = std::min(static_cast<size_t>(s.CityEnd(c)), uEnd);
    if (uCityEnd <= uFirst || uCityFirst >= uCityEnd) continue;
    const size_t uStart = std::max(uFirst, uCityFirst);
    size_t uHome = static_cast<size_t>(city.u64FirstHome) + (uStart - uCityFirst) / city.uFamilyUnit;
    size_t uInFamily = (uStart - uCityFirst) % city.uFamilyUnit;
    for (size_t i = uStart; i < uCityEnd; ++i) {
      f(i, uHome);
      if (++uInFamily == city.uFamilyUnit) {
        uInFamily = 0;
        ++uHome;
      }
    }
  }
}

}  // namespace

void HumanBytes(const SStudyState& s, uint64_t u64Tick, float fWalkShare, size_t uFirst, size_t uEnd, uint8_t* pBytes,
                std::vector<float>* pElsewhere) {
  // The arrays in locals: the stores through byte pointers would make the compiler load them anew
  // for every human.
  const float *pX = s.vX.data(), *pY = s.vY.data(), *pHomeX = s.vHomeX.data(), *pHomeY = s.vHomeY.data();
  const float *pWorkX = s.vWorkX.data(), *pWorkY = s.vWorkY.data();
  const uint8_t *pStatus = s.vStatus.data(), *pMoving = s.vMoving.data(), *pAtWork = s.vAtWork.data();
  const uint32_t* pJourneyStart = s.vJourneyStart.data();
  ForEachHome(s, uFirst, uEnd, [=](size_t i, size_t uHome) {
    const float fX = pX[i], fY = pY[i], fHomeX = pHomeX[uHome], fHomeY = pHomeY[uHome];
    const float fWorkX = pWorkX[i], fWorkY = pWorkY[i];
    unsigned uStands = STANDS_AT_HOME;
    if (!(SameFloat(fX, fHomeX) & SameFloat(fY, fHomeY))) {
      uStands = SameFloat(fX, fWorkX) & SameFloat(fY, fWorkY) ? STANDS_AT_WORK : STANDS_ELSEWHERE;
    }
    if (uStands == STANDS_ELSEWHERE) {
      // On a walk from home or work, where it has brought the human, to the bit?
      const uint64_t u64Steps = StepsWalked(pStatus[i], pMoving[i], pJourneyStart[i], u64Tick);
      bool bOnWay = false;
      if (u64Steps > 0) {
        const SPlace walked = WalkedFrom(pAtWork[i] != 0, fHomeX, fHomeY, fWorkX, fWorkY, fWalkShare, u64Steps);
        bOnWay = SameFloat(walked.fX, fX) & SameFloat(walked.fY, fY);
      }
      if (bOnWay) {
        uStands = STANDS_ON_WAY;
      } else {
        pElsewhere->push_back(fX);
        pElsewhere->push_back(fY);
      }
    }
    pBytes[i - uFirst] = HumanByte(pStatus[i], pMoving[i], pAtWork[i], static_cast<uint8_t>(uStands));
  });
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
  ForEachHome(*p, 0, p->Size(), [&](size_t i, size_t uHome) {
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
      const SPlace walked = WalkedFrom(p->vAtWork[i] != 0, p->vHomeX[uHome], p->vHomeY[uHome], p->vWorkX[i],
                                       p->vWorkY[i], fWalkShare, u64Steps);
      p->vX[i] = walked.fX;
      p->vY[i] = walked.fY;
    }
  });
  return bOk;
}
