/* Decides which keys are pressed from the raw scan, with the channels and thresholds of setting.h. */
#include <RQ36K1139.h>
#include <tklib.h>
#include "setting.h"

static unsigned char code keyChannel[10] = {
    kCH0TKNo, kCH1TKNo, kCH2TKNo, kCH3TKNo, kCH4TKNo, kCH5TKNo, kCH6TKNo, kCH7TKNo, kCH8TKNo, kCH9TKNo
};
static unsigned char code keyThreshold[10] = {
    kCH0TH, kCH1TH, kCH2TH, kCH3TH, kCH4TH, kCH5TH, kCH6TH, kCH7TH, kCH8TH, kCH9TH
};

unsigned char TkJudge(unsigned char raw)
{
    unsigned char k, pressed = 0;
    for (k = 0; k < TK_COUNT && k < 10; k++) {
        if (keyChannel[k] == kREFPIN) break;
        if (raw > keyThreshold[k]) pressed |= (unsigned char)(1 << (keyChannel[k] & 7));
    }
    return pressed;
}
