// The HID transport over hidapi (hidraw): the system's present HID interfaces.
#pragma once
#include "hid_transport.h"

namespace touchtool {

// Reports of the link device carry 64 data bytes behind the report number.
constexpr int kHidapiReportLength = 65;

class HidapiTransport : public HidTransport {
  public:
    HidapiTransport();
    ~HidapiTransport() override;
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidConnection> Open(const HidInterfaceInfo &info) override;
};

} // namespace touchtool
