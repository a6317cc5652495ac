// Start-up step 1: the property file, then the command line, into glb.PropertyBag.
// Main thread only, before any other thread exists.
#pragma once

class CMorvexPropertyBag;

// ReadProperties("Morvex.conf"), then ParseCommandLine; the first non-zero code.
long InitProgramVariables(int argc, char** argv, char** envp);

// Echoes every argument and stores the options in glb.PropertyBag. 0, 3 (refused) or 4 (usage shown).
long ParseCommandLine(int argc, char** argv, char** envp);
// The same on a given bag (the global one in the program; a local one in tests).
long ParseCommandLine(CMorvexPropertyBag* pBag, int argc, char** argv);
