#pragma once
// Whether a text can name a new file, and erasing a file.
#include "base/text.h"

// True when `name` names an existing file, or when its folder exists or can
// be made and its bare name can be created in the current folder; what the
// test makes it removes again, and nothing that was there is changed.
bool ValidFileName(const Text& name);
// Erases the file; a failure is a halt with the system's error code.
void EraseFile(const Text& name);
