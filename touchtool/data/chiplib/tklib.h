/* The touch-key library jv51.lib: scan and set-up of the touch channels. */
#ifndef TKLIB_H
#define TKLIB_H
#define kREFPIN 0xFE
#define kMULTIKEYEN 0x80
void TkInit(unsigned char count);
unsigned char TkScan(void);
unsigned char TkJudge(unsigned char raw);
#endif
