// The program's own DOS critical-error handler (INT 24h): a one-line dialogue
// that asks I)gnore R)etry B)reak and returns the answer to DOS.
#pragma once

#include "platform/registers.h"
#include "runtime/short_string.h"

rt::ShortString CriticalErrorText(uint8_t code);
void CriticalErrorHandler(platform::Registers& regs);
