#pragma once
// Editing every registered field in turn.

// Runs the line editor over the fields from the first until one leaves the
// form, then shows them plain and releases them; GetExitCode tells how it
// ended (0 when no field was registered).
void ReadGets();
