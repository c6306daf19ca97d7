// The driver's identification and capability calls (DllLm3Cap, EnumLm351), the target option
// text, and the project view flags of the project settings file.
#pragma once
#include <cstdint>
#include <string>

#include "host/driver_session.h"

uint32_t DllLm3CapCall(DriverSession &s, uint32_t code, void *record);
uint32_t EnumLm351Call(DriverSession &s, void *ideBlock, uint32_t code);

// Resets the options to port 1, 115200 baud, flags 0x700 and takes "-S", "-B" and "-O" numbers of
// the text.
void ParseTargetOptions(RQ36TargetOptions &options, const std::string &text);
std::string FormatTargetOptions(const RQ36TargetOptions &options);
// Reads LCD_VIEW (writing back an empty one) and AP_MESS; -1 when the file cannot be opened.
int LoadProjectViewFlags(CJorvInfo &ctx, const std::string &file);
// The text of a host field of the given size: up to its first NUL or its end.
std::string FieldText(const char *field, size_t size);
