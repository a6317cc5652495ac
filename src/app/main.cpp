/*
 * Passes the arguments and environment to MorvexMain, whose result becomes the exit status.
 */
#include "app/Morvex.h"

int main(int argc, char** argv, char** envp) { return MorvexMain(argc, argv, envp); }
