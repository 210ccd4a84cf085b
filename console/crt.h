// The console writer: the hooks that Output carries. It puts each byte
// straight into a console cell at the cursor, in the colours and inside the
// window that the console had at start-up, wrapping at the window's right
// edge and scrolling the window at its bottom.
#pragma once

#include <stdint.h>

#include "console/textrec.h"

extern uint8_t TextAttr;
extern uint32_t WindMinX, WindMinY, WindMaxX, WindMaxY;
extern uint32_t CurrX, CurrY;

// Whether a console screen buffer stood behind standard output at start-up.
extern bool CrtHasScreen;

// Captures the window and colours once and binds Output and Input.
void CrtInit();

void AssignCrt(TextRec& channel);
void CrtOpen(TextRec& channel);
void CrtWrite(TextRec& channel);
void CrtRead(TextRec& channel);
void CrtReturn(TextRec& channel);
void CrtClose(TextRec& channel);

void WriteStr(const char* run, int32_t length);
void WriteChar(char control);
void RemoveLine(uint32_t line);
void GetScreenCursor(uint32_t& x, uint32_t& y);
void SetScreenCursor(uint32_t x, uint32_t y);
