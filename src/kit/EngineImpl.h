// What a PixelGameEngine keeps behind its pImpl: the draw target. Kit-internal.
#pragma once

#include "kit/DrawTarget.h"
#include "kit/PixelGameEngine.h"

namespace olc {

struct PixelGameEngine::Impl {
  CDrawTarget target;
};

}  // namespace olc
