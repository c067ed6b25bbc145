// The program entry: the module initialisations in their order and the main
// sequence from the title to exit code 0. Run it through rt::RunProgram.
#pragma once

void ProgramMain();
void MainSequence();
