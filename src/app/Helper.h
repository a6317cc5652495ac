// CGlobal: what every part of the program may need, in one global instance `glb`.
// The bag is written only on the main thread before other threads start; fLastFrameTime is
// written by the view's engine thread and read by the movement thread, relaxed atomic.
//
// Folder app uses config (the settings); its entry point (Morvex.cpp) uses every other folder.
#pragma once

#include <atomic>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "app/Management.h"
#include "config/MorvexPropertyBag.h"

class CGlobal {
 public:
  CGlobal();
  ~CGlobal();

  CMorvexPropertyBag PropertyBag;
  CManagement Management;
  std::atomic<float> fLastFrameTime;
  boost::posix_time::ptime ptStartTime;
};

extern CGlobal glb;
