// The report of a start that failed, in the manner of the DOS messages.
#pragma once

#include <stdint.h>

#include "console/textrec.h"

// The message for a DOS code, or null for a code that has none.
const ShortString* DosErrorMessage(int16_t code);

// Where the report goes: Output, or ErrOutput when no console stands behind
// standard output, so that a redirected run still tells of its failure.
TextRec& ReportChannel();

// Writes the report of DosError on the report channel; nothing for 0.
void ReportLaunchFailure();
