#pragma once
// The run's widgets: the settings and state of the message boxes and of the
// lists, made at the start of the run and handed to the steps that show
// them.
#include "dialogs/message.h"
#include "dialogs/pick_list.h"
#include "dialogs/tag_list.h"

struct Widgets {
  MessageBoxes messages;
  PickList pickList;  // the tables
  TagList tagList;    // the fields
};
