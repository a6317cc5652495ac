// The program's run sequence. The globals glb, country and visualField are defined, in this
// order, in Morvex.cpp.
#pragma once

// The whole run: start-up, threads, view, joins. Returns the exit status.
int MorvexMain(int argc, char** argv, char** envp);

// Body of the view thread: runs the window's frame loop until it ends.
void StartThread();
