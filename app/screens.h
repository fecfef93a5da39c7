#pragma once
// The title screen and the instruction screen of the field chooser.

void ShowTitleScreen();
void ShowFieldInstructions();
