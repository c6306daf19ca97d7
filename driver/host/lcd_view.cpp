/*
 * Tells whether LCD RAM is shown and passes the editor a fresh copy from the board. Without a
 * router, or after a failed read, the editor is not called.
 */
#include "host/lcd_view.h"

#include "context/jorv_info.h"
#include "emulink/driver_router.h"

bool LcdViewOn(const CJorvInfo &ctx) { return ctx.Selection().chip->unLCD_SIZE != 0 && ctx.Project().m_bLcdView; }

void UpdateLcdEditorRam(CJorvInfo &ctx, const uint8_t (&sfrImage)[kSfrImageBytes]) {
    const IC_INFO &chip = *ctx.Selection().chip;
    uint8_t ram[kLcdRamBytes] = {};
    if (!ctx.Router() || !ctx.Router()->API_ICE_ReadXRAM(ram, static_cast<uint16_t>(chip.unLCD_ADDR), sizeof ram))
        return;
    ctx.LcdLink().LCDUpdateRamNotice(ram, sfrImage[chip.byLCD_ON]);
}
