// Palmora, the touch-key tool's window program.
#include "start_up.h"

int main(int argc, char **argv) { return palmora::RunPalmora(argc, argv); }
