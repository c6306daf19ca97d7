/* Decides which keys are pressed from the raw scan, with the channels and thresholds of setting.h. */
#include <RQ36KA1100.h>
#include <tklib.h>
#include "setting.h"

static unsigned char code keyChannel[16] = {
    kCH0TKNo, kCH1TKNo, kCH2TKNo, kCH3TKNo, kCH4TKNo, kCH5TKNo, kCH6TKNo, kCH7TKNo, kCH8TKNo, kCH9TKNo, kCH10TKNo, kCH11TKNo, kCH12TKNo, kCH13TKNo, kCH14TKNo, kCH15TKNo
};
static unsigned char code keyThreshold[16] = {
    kCH0TH, kCH1TH, kCH2TH, kCH3TH, kCH4TH, kCH5TH, kCH6TH, kCH7TH, kCH8TH, kCH9TH, kCH10TH, kCH11TH, kCH12TH, kCH13TH, kCH14TH, kCH15TH
};
static unsigned char code keyOutput[16] = {
    kCH0OUTPIN, kCH1OUTPIN, kCH2OUTPIN, kCH3OUTPIN, kCH4OUTPIN, kCH5OUTPIN, kCH6OUTPIN, kCH7OUTPIN, kCH8OUTPIN, kCH9OUTPIN, kCH10OUTPIN, kCH11OUTPIN, kCH12OUTPIN, kCH13OUTPIN, kCH14OUTPIN, kCH15OUTPIN
};

unsigned char TkJudge(unsigned char raw)
{
    unsigned char k, pressed = 0;
    for (k = 0; k < TK_COUNT && k < 16; k++) {
        if (keyChannel[k] == kREFPIN) break;
        if (raw > keyThreshold[k]) pressed |= keyOutput[k];
    }
    return pressed;
}
