#pragma once
// ReadGets, the editing of a GetTable's fields one after another, is
// GetTable::ReadGets (entry/get_table.h). It is defined here, apart from
// the table, over the line editor, which works on the table.
#include "entry/get_table.h"
