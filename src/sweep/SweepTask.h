// A Slurm array task's share of a sweep: "morvex-sweep task OUTDIR I N" reads a list of run
// numbers on standard input and runs, one after the other, those at places I, I + N, I + 2N ...
// of it, so N tasks share any number of runs. The list is written into the job script by
// SweepSlurm.h: run numbers and ranges ("0-99,105"), separated by commas or line ends.
// Main thread of morvex-sweep.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The runs as ranges, a line of at most about 70 characters at a time.
std::string FormatRunNumbers(const std::vector<size_t>& vRuns);
// The runs of such a text, in its order; false with *pProblem.
bool ParseRunNumbers(const std::string& strText, std::vector<size_t>* pRuns, std::string* pProblem);

// Runs task strTask's share of the runs listed on standard input among strTasks tasks. A signal
// stops the run under way (its status says so) and starts no other. Returns 0 when each of them
// ended with 0 (or was done before, or is left to the copy that holds it), else the status of the
// first that did not, or 1 with a message when the task cannot run.
int RunArrayTask(const std::string& strOutdir, const std::string& strTask, const std::string& strTasks);
