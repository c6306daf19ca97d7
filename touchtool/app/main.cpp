// Palmora, the touch-key tool's window program.
#include "files.h"
#include "start_up.h"

int main(int argc, char **argv) {
    touchtool::RemoveTemporaryFoldersOnSignal();
    return palmora::RunPalmora(argc, argv);
}
