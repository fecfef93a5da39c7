#pragma once
// The progress gauge that follows record reads.
#include <cstdint>
#include <optional>

#include "base/scoped_hook.h"
#include "base/text.h"
#include "table/record_hooks.h"
#include "table/workarea.h"

// One gauge: its settings, kept until changed, and the state of the bar
// once started. StartGauge makes it follow every record read of the table
// current then in the work areas it is given, through their record-read
// hook, set by a ScopedHook until the object ends, which puts the hook it
// found back. The work areas must outlive the gauge; it cannot be copied or
// moved, as the hook holds on to it.
class Gauge {
 public:
  Gauge() = default;  // start-up settings, inactive
  Gauge(const Gauge&) = delete;
  Gauge& operator=(const Gauge&) = delete;

  void SetGauge(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameStyle,
                const Text& title);
  void SetGaugeColors(uint8_t frameFg, uint8_t frameBg, uint8_t barFg, uint8_t barBg);
  void StartGauge(WorkAreas& areas);
  // What every record read calls while the gauge follows them.
  void GaugeStep();

 private:
  // The bar of the started gauge; the rectangle is the one the bar uses.
  struct Bar {
    Text alias;
    bool active = false;
    bool scaleShown = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    int innerWidth = 0;
    int length = 0;    // half cells
    int start = 0;     // half-cell position of the bar's left edge
    int position = 0;  // start + half cells drawn
    int32_t counter = 1;
    int32_t lastRecord = 0;
    int32_t total = 0;
    int64_t nextDraw = 0;  // below this counter the bar cannot have grown
  };

  uint8_t setLeft_ = 10, setTop_ = 12, setRight_ = 70, setBottom_ = 14;
  uint8_t setFrame_ = 1;
  Text setTitle_;
  bool withScale_ = false;
  uint8_t frameFg_ = 7, frameBg_ = 0, barFg_ = 7, barBg_ = 0;
  Bar bar_;
  const WorkAreas* areas_ = nullptr;  // whose current table the bar follows
  // The work areas' record-read hook while it is this gauge's; its end gives
  // back the hook StartGauge found. Last, so it goes before the rest.
  std::optional<ScopedHook<RecordHook>> following_;
};

// The scale text for an inner width; empty when no scale fits.
Text GaugeScale(int innerWidth);
