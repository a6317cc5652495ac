// The study run: everything after the settings have been read, when the Study section holds a key.
// Main thread.
#pragma once

// Checks the study's settings, makes its files, builds the world from the seed and runs it, with
// or without a window. Returns the exit status: 0, an error code (reported with its line), or
// 128 + the signal that stopped the run.
int StudyMain();
