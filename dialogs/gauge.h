#pragma once
// The progress gauge that follows record reads.
#include <cstdint>
#include "base/text.h"
#include "table/workarea.h"

void InitGauge();  // start-up settings, inactive
void SetGauge(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle, const Text& title);
void SetGaugeColors(uint8_t frameFg, uint8_t frameBg, uint8_t barFg, uint8_t barBg);
// Follows the reads of the table current in `areas`, through their
// record-read hook, for as long as they live.
void StartGauge(WorkAreas& areas);
void GaugeStep();
// The scale text for an inner width; empty when no scale fits.
Text GaugeScale(int innerWidth);
