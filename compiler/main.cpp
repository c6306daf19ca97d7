/*
 * Hands the command line unchanged to TamskMain and returns its result as the exit status.
 */
#include "driver/passes.h"

int main(int argc, char **argv) { return TamskMain(argc, argv); }
