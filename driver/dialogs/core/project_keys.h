// How the settings dialogs write the keys of the project settings file "<base>_.tin"
// (context/project_settings.h) one by one as the user changes them, and the values the pages read
// from their texts.
#pragma once
#include <cstdint>
#include <string>

#include "context/jorv_info.h"
#include "context/project_settings.h"

// The number of an insert-code field: hexadecimal with an optional "0x", read up to the first
// character that is no hex digit; "" gives 0.
uint32_t ParseHexField(const std::string &text);

// The page lock page's click: the chosen mode is on and the other off, in the driver context and
// (both keys, the chosen one first) in the settings file.
void ChoosePageLock(CJorvInfo &context, bool end4K);
