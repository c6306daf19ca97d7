// The break context a stopped chip hands back and the return record that resumes it: the program
// counter of a context, and the record built from a context and the internal RAM read at the stop
// (the rule the debugger's run control follows).
#pragma once
#include <cstdint>
#include <cstring>

#include "emulink/board_constants.h"

inline uint16_t ContextPc(const uint8_t context[kBreakContextBytes]) {
    return static_cast<uint16_t>(context[kContextPc] << 8 | context[kContextPc + 1]);
}

// `iram` holds the internal RAM as the debugger shows it: 0x00, 0x01 and 0x10-0x14 taken from the
// context. The stack byte is the program's SP + 1: the context's stack byte minus 2 at a stop.
inline void BuildReturnRecord(const uint8_t context[kBreakContextBytes], const uint8_t iram[kIramBytes],
                              uint8_t record[kReturnRecordBytes]) {
    std::memcpy(record + kReturnDptr0, context + kContextDptr0, 2);
    std::memcpy(record + kReturnDptr1, context + kContextDptr1, 2);
    record[kReturnIram11] = iram[0x11];
    record[kReturnIram12] = iram[0x12];
    record[kReturnSp] = static_cast<uint8_t>(context[kContextSp] - 2);
    record[kReturnDps] = context[kContextDps];
    record[kReturnR0] = iram[0x00];
    record[kReturnR1] = iram[0x01];
    record[kReturnPsw] = context[kContextPsw];
    record[kReturnAcc] = context[kContextAcc];
}
