#pragma once
// Start-up of the data-entry subsystem and the screen state it owns.

// Registers the shut-down step (the cursor shape of the start restored).
void InitDataEntry();
