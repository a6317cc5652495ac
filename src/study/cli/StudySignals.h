// SIGINT and SIGTERM during a study run: the handler notes the signal and asks the run's control
// to stop; the run ends at the end of its current tick, writes its files, its window closes, and
// the program ends with 128 + the signal's number. SIGPIPE is ignored, so a closed standard output
// cannot end a run whose files are being written.
// Install on the main thread before any output file is made; StudySignal may be read from any
// thread (a lock-free atomic).
#pragma once

class CStudyControl;

void InstallStudySignalHandlers();
// The number of the first SIGINT or SIGTERM received, or 0.
int StudySignal();
// While pControl is set, a signal also asks it to stop (at once if one came before); null unsets
// it, which must happen before the control goes.
void StopOnSignal(CStudyControl* pControl);
