#pragma once
// The result viewer.
void ViewMergeFile();
void FlushKeyboard();
