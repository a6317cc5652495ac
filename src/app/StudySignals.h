// SIGINT and SIGTERM during a study run: the handler only notes the signal; the run ends at the
// end of its current tick, writes its files and ends with 128 + the signal's number.
// Install on the main thread; StudySignal may be read from any thread (a lock-free atomic).
#pragma once

void InstallStudySignalHandlers();
// The number of the first SIGINT or SIGTERM received, or 0.
int StudySignal();
