/* Configuration of the blink example. */
#ifndef BLINK_CONFIG_H
#define BLINK_CONFIG_H

#define LED_PIN       1
#define BLINK_DELAY   500u
#define STR(x)        #x
#define VERSION_TEXT  STR(1.2)

#endif
