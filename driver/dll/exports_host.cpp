// The exports of identification, capability calls, AG_Init, serial output and history.
#include "dll/driver_instance.h"
#include "host/ag_init.h"
#include "host/capability.h"
#include "host/reporting.h"
#include "rq36_host_abi.h"

extern "C" {

// Works on the same session as the exports below, so what one call leaves there is what the next
// one finds.
uint32_t DllLm3Cap(uint32_t code, void *record) { return DllLm3CapCall(TheDriver().session, code, record); }

uint32_t EnumLm351(void *ideBlock, uint32_t code) { return EnumLm351Call(TheDriver().session, ideBlock, code); }

uint32_t AG_Init(uint16_t code, void *vp) { return AgInitCall(TheDriver().session, code, vp); }

uint32_t AG_Serial(uint16_t code, uint32_t a, uint32_t b, uint32_t c) {
    return AgSerialCall(TheDriver().session, code, a, b, c);
}

// The arguments are ignored and no session is passed on; the parameters only keep the export's
// signature.
uint32_t AG_HistFunc(uint32_t, int32_t, int32_t, uint32_t) { return AgHistFuncCall(); }

} // extern "C"
