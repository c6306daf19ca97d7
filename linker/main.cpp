/*
 * Passes the command line to FennicMain and returns its result as the exit status.
 */
#include "driver/main_program.h"

int main(int argc, char **argv) { return FennicMain(argc, argv); }
