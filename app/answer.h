#pragma once
// The one-character answer that the prompt and the message boxes of the
// conversion program fill, shared by the driver, the existing-file dialog
// and the viewer.
#include <cstdint>

inline uint8_t Answer = 0;
