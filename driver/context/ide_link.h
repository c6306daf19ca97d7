// The IDE link block: where the host link state keeps what the host gave (callback, window,
// message number), the download-text byte and the target options. The driver context and its
// reporter read through these addresses, so a later AG_Init item takes effect at once.
#pragma once
#include <cstdint>

#include "rq36_host_abi.h"

struct IDE_LINK {
    RQ36HostCallback *callback = nullptr;
    RQ36HostWindow **window = nullptr;
    uint32_t *message = nullptr;
    uint8_t *downloadText = nullptr;
    RQ36TargetOptions *options = nullptr;

    RQ36HostCallback Callback() const { return callback ? *callback : nullptr; }
    RQ36HostWindow *Window() const { return window ? *window : nullptr; }
    uint32_t Message() const { return message ? *message : 0; }
    bool DownloadTextOn() const { return downloadText && *downloadText; }
};
