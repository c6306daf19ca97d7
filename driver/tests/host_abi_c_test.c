/* The host interface header compiled as C: its layout asserts hold for a C host too. */
#include "rq36_host_abi.h"

int main(void) {
    RQ36Progress progress = {RQ36_PROGRESS_START, 0, RQ36_PROGRESS_LOWER, RQ36_PROGRESS_UPPER, "Loading..."};
    RQ36AgInit init = 0;
    (void)init;
    return progress.job == RQ36_PROGRESS_START ? 0 : 1;
}
