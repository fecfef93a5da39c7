#pragma once
// Record navigation and decoding.
#include <cstdint>
#include "table/workarea.h"

using RecordHook = void (*)();
extern RecordHook RecordReadHook;

void GetDbfRecord(WorkArea& wa, int32_t n);
void DecodeRecord();
void ClearRecord();
void GoTop();
void GoBottom();
void SKIP(int32_t n);
bool dEOF();
int32_t RecCount();
int32_t RecNo();
