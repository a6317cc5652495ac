#include "study/HumanSections.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "study/StateBytes.h"
#include "world/Humans.h"

namespace {

// Where a human stands: most stand at home or at work, exactly, and need no position saved.
enum : uint8_t { STANDS_AT_HOME = 0, STANDS_AT_WORK = 1, STANDS_ELSEWHERE = 2 };

// A human's byte of the section humans.state: its status, its walk, whether its goal is its work
// place, and where it stands. Four arrays in one, which packs in a quarter of the time.
uint8_t HumanByte(uint8_t uStatus, uint8_t uMoving, uint8_t uAtWork, uint8_t uStands) {
  return static_cast<uint8_t>(uStatus | uMoving << 3 | uAtWork << 5 | uStands << 6);
}

bool SameFloat(float a, float b) { return memcmp(&a, &b, sizeof(float)) == 0; }

// Calls f(human, home) for every human, the homes found city by city; the cities must fit the humans.
template <typename F>
void ForEachHome(const SStudyState& s, F&& f) {
  size_t uCity = 0;
  for (size_t i = 0; i < s.Size(); ++i) {
    while (i >= s.CityEnd(uCity)) ++uCity;
    f(i, s.HomeOf(i, uCity));
  }
}

}  // namespace

// The humans' bytes (HumanBytes) from a copy of their arrays in the world, and the positions of
// those who stand neither at home nor at work (on their way, or dead on it) in order, x then y.
void HumanBytes(const SHumansCopy& c, const SStudyState& world, std::string* pHumans, std::string* pElsewhere) {
  std::vector<uint8_t> vBytes(world.Size());
  std::vector<float> vElsewhere;
  vElsewhere.reserve(2 * world.Size());  // at the end of a cycle nearly everyone is on the way
  ForEachHome(world, [&](size_t i, size_t uHome) {
    const float fX = c.vX[i], fY = c.vY[i];
    uint8_t uStands = STANDS_ELSEWHERE;
    if (SameFloat(fX, world.vHomeX[uHome]) && SameFloat(fY, world.vHomeY[uHome])) {
      uStands = STANDS_AT_HOME;
    } else if (SameFloat(fX, world.vWorkX[i]) && SameFloat(fY, world.vWorkY[i])) {
      uStands = STANDS_AT_WORK;
    } else {
      vElsewhere.push_back(fX);
      vElsewhere.push_back(fY);
    }
    vBytes[i] = HumanByte(c.vStatus[i], c.vMoving[i], c.vAtWork[i], uStands);
  });
  CBytesOut humans, elsewhere;
  humans.PutVector(vBytes);
  elsewhere.PutVector(vElsewhere);
  *pHumans = std::move(humans.Bytes());
  *pElsewhere = std::move(elsewhere.Bytes());
}

// The statuses, walks and goals from HumanBytes' sections, and where each stands; false when the
// sections do not hold a byte of those values for each human and a position for each elsewhere.
bool ReadHumanBytes(const std::string& strHumans, const std::string& strElsewhere, SStudyState* p,
                    std::vector<uint8_t>* pStands, std::vector<float>* pElsewhere) {
  CBytesIn humans(strHumans), elsewhere(strElsewhere);
  std::vector<uint8_t> vBytes;
  if (!humans.GetVector(&vBytes) || !humans.Done() || !elsewhere.GetVector(pElsewhere) || !elsewhere.Done()) {
    return false;
  }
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
    if (p->vStatus[i] < HEALTHY || p->vStatus[i] > DEAD || p->vMoving[i] < NOTMOVING ||
        (*pStands)[i] > STANDS_ELSEWHERE) {
      return false;
    }
    uElsewhere += (*pStands)[i] == STANDS_ELSEWHERE;
  }
  return pElsewhere->size() == 2 * uElsewhere;
}

// The positions from where each human stands, for humans and cities that fit together.
void PlaceHumans(const std::vector<uint8_t>& vStands, const std::vector<float>& vElsewhere, SStudyState* p) {
  p->vX.resize(p->Size());
  p->vY.resize(p->Size());
  size_t uNext = 0;
  ForEachHome(*p, [&](size_t i, size_t uHome) {
    if (vStands[i] == STANDS_AT_HOME) {
      p->vX[i] = p->vHomeX[uHome];
      p->vY[i] = p->vHomeY[uHome];
    } else if (vStands[i] == STANDS_AT_WORK) {
      p->vX[i] = p->vWorkX[i];
      p->vY[i] = p->vWorkY[i];
    } else {
      p->vX[i] = vElsewhere[uNext++];
      p->vY[i] = vElsewhere[uNext++];
    }
  });
}
