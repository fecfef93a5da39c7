#pragma once
// The program driver: start-up order, run sequence, exit routine.
#include "entry/text.h"

extern Text TableName;
extern uint8_t Answer;

// The whole program, as main runs it (arguments through plat::Arg).
int KarveloProgram();
void StartUp();  // every subsystem, in the start-up order
// The run sequence after StartUp; ends through ExitProgram (or a halt).
[[noreturn]] void RunProgram();
void ShowTitleScreen();
void ShowFieldInstructions();
void ChooseTable();
[[noreturn]] void ExitProgram();
