// The error layer's last word: joins the exit chain, installs the critical-
// error handler, and writes a coloured report for a non-zero exit code.
#pragma once

#include <cstdint>

#include "platform/registers.h"
#include "runtime/short_string.h"
#include "runtime/system.h"

extern rt::ExitHandler SavedExitHandler;
extern platform::InterruptHandler SavedCriticalVector;

void InitErrorHandling();
// Back to the load-time state: no exit handler or INT 24h vector saved.
void ResetErrorHandling();
void ErrorExitHandler();
void WriteExitReport();
void WriteReportText();
rt::ShortString ErrorMessage(int16_t code);
