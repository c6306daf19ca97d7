// The extended object module format (OMF2): its record types. It shares the framing, the make
// information and the browse records of OMF-51 (omf51_format.h), and its register-mask record has
// the OMF-51 type and entry kinds with u32 masks. A module begins with its module name record.
// The compiler's extended writer and the object-module tools take every record type from here.
#pragma once
#include <cstdint>

#include "omf51_format.h"

namespace omf2 {

enum RecordType : uint8_t {
    kTask = 0x31,
    kRelocNames = 0x71,
    kRegisterMasks = omf51::kRegisterMasks,
    kRelocItems = 0x73,
    kTranslator = 0x80,
    kUserClass = 0x82,
    kSegmentDef = 0x84,
    kOverlayGroup = 0x86,
    kPublicDefs = 0x88,
    kExternalDefs = 0x8A,
    kDebugSymbols = 0x8C,
    kScopeBegin = 0x8E,
    kScopeEnd = 0x90,
    kLineNumbers = 0x92,
    kContent = 0x94,
    kFixups = 0x96,
    kTypeDef = 0x98,
    kSourceFile = 0x9A,
    kModuleName = 0xC0,
    kModuleEnd = 0xC6,
    kModuleInfo = 0xC8,
    kSfrSymbols = 0xD0,
};

} // namespace omf2
