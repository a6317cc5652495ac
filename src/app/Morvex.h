// The program's run sequence. The globals glb, country and visualField are defined, in this
// order, in Globals.cpp.
//
// Folder app holds main, the normal run's sequence and the hand-over to a study run (study/cli);
// it is the top layer of src/Layers.txt.
#pragma once

// The whole run: start-up, threads, view, joins. Returns the exit status.
int MorvexMain(int argc, char** argv, char** envp);

// Body of the view thread: runs the window's frame loop until it ends.
void StartThread();
