// The program entry: the module initialisations in their order and the main
// sequence from the title to exit code 0. Run it through rt::RunProgram.
#pragma once

void ProgramMain();
void MainSequence();
// Every module of the program back to its load-time state, as a fresh load
// would leave it, for running the program again in one process. The runtime
// has its own, which rt::RunProgram calls.
void ResetProgram();
