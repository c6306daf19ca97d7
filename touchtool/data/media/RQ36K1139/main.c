/* Touch-key application: scans the keys that setting.h lists and shows the pressed ones on the
   key output port. */
#include <RQ36K1139.h>
#include <tklib.h>
#include "setting.h"

unsigned char keyState;

void main(void)
{
    TkInit(TK_COUNT);
    while (1) {
        keyState = TkJudge(TkScan());
        P1 = keyState;
    }
}
