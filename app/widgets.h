#pragma once
// The run's widgets: the settings and state of the message boxes, of the
// lists and of the entry form, made at the start of the run and handed to
// the steps that show them.
#include "dialogs/message.h"
#include "dialogs/pick_list.h"
#include "dialogs/tag_list.h"
#include "entry/get_table.h"

struct Widgets {
  MessageBoxes messages;
  PickList pickList;  // the tables
  TagList tagList;    // the fields
  GetTable form;      // the new name of an existing DEFAULT.REC
};
