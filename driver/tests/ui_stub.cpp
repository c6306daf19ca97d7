// A stand-in of the dialog library for the loader's tests: its table answers without windows.
// RQ36_UI_STUB_VERSION builds a copy that claims another table version.
#include "context/ui_abi.h"

static int SelectMode(CJorvInfo *) { return kSelectModeSettingsSheet; }

extern "C" __attribute__((visibility("default"))) const RQ36_UI_TABLE *RQ36Ui_GetTable() {
    static const RQ36_UI_TABLE table = {sizeof(RQ36_UI_TABLE),
                                        RQ36_UI_STUB_VERSION,
                                        SelectMode,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &table;
}
