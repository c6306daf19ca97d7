/* Blinks an LED on port 1 of an 8051. */
#pragma SMALL OPTIMIZE(9, SPEED)
#include "blink_config.h"

sfr P1 = 0x90;
sbit LED = P1 ^ LED_PIN;

static const char code version[] = VERSION_TEXT;

static void delay(unsigned int ms)
{
    unsigned int i;
    /* The test reads ms before the decrement, so 0 returns at once and BLINK_DELAY gives 500
       passes. */
    while (ms--)
        for (i = 0; i < 120; i++)
            ;
}

void main(void)
{
    for (;;) {
        LED = !LED;
        delay(BLINK_DELAY);
    }
}
