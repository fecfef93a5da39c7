#pragma once
// The display status ports, as the platform's BIOS answers describe them.
// Every read is counted in plat::Bios().monoRetraceReads.
#include <cstdint>

constexpr uint16_t kCgaStatusPort = 0x3DA;
constexpr uint16_t kMonoStatusPort = 0x3BA;

uint8_t ReadStatusPort(uint16_t port);
// Waits as the CGA needs before one access to screen memory: at once in a
// vertical retrace, otherwise until the next horizontal retrace starts.
void WaitForRetrace();
