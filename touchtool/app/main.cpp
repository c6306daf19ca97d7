// Palmora, the touch-key tool's window program.
#include "app/start_up.h"
#include "core/files.h"

int main(int argc, char **argv) {
    touchtool::RemoveTemporaryFoldersOnSignal();
    return palmora::RunPalmora(argc, argv);
}
