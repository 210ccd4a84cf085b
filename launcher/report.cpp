#include "launcher/report.h"

#include "console/crt.h"
#include "services/process.h"

namespace {

struct DosMessage {
  int16_t code;
  ShortString text;
};

const DosMessage messages[] = {
    {2, Short("File not found")},      {3, Short("Path not found")},
    {5, Short("Access denied")},       {6, Short("Invalid handle")},
    {8, Short("Not enough memory")},   {10, Short("Invalid environment")},
    {11, Short("Invalid format")},     {18, Short("No more files")},
};

}  // namespace

const ShortString* DosErrorMessage(int16_t code) {
  for (const DosMessage& m : messages)
    if (m.code == code) return &m.text;
  return nullptr;
}

TextRec& ReportChannel() { return CrtHasScreen ? Output : ErrOutput; }

// Four statements, each carried out when it ends: a line ending alone, so the
// report starts a line of its own; "Error ", the code, ": "; the message, for
// a code that has one; the full stop. No line ending follows, so the cursor
// stays right after the full stop.
//   DosError   text after the line ending
//   0          nothing at all
//   2          Error 2: File not found.
//   193        Error 193: .
//   -1         Error -1: .
void ReportLaunchFailure() {
  int16_t code = DosError();
  if (code == 0) return;
  TextRec& channel = ReportChannel();
  WritelnEnd(channel);
  WriteTextShortStr(channel, Short("Error "), 0);
  WriteTextSInt(channel, code, 0);
  WriteTextShortStr(channel, Short(": "), 0);
  WriteEnd(channel);
  if (const ShortString* message = DosErrorMessage(code)) {
    WriteTextShortStr(channel, *message, 0);
    WriteEnd(channel);
  }
  WriteTextChar(channel, '.', 0);
  WriteEnd(channel);
}
