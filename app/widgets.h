#pragma once
// The run's widgets: the settings and state of the message boxes, made at
// the start of the run and handed to the steps that show them.
#include "dialogs/message.h"

struct Widgets {
  MessageBoxes messages;
};
