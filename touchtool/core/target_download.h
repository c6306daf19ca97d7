// The download of built firmware through the target driver: RQ36Dll.so from the program folder,
// driven as the IDE drives it, the image handed out segment by segment through the host callback.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace touchtool {

class CMainFrame;

// The driver library in the program folder.
constexpr const char *kDriverLibrary = "RQ36Dll.so";
// The message number the driver's text lines come with.
constexpr uint32_t kDriverMessage = 0x414;
// The image must hold every entry of the segment table.
constexpr size_t kMinimumImageLength = 0x53;
// The spare bytes between the interrupt vectors that the segments skip.
constexpr uint32_t kSkippedVectorBytes = 0x1B;

// Downloads "<folder>/<name>"'s image; 1 when every step succeeded, else 0 (the failing call is
// logged with its code and result).
int DownloadToTarget(CMainFrame &frame, const std::string &name, const std::string &folder);

// Reads the chip's flash through the driver's tool exports into `bytes` (`length` bytes).
bool ReadBackFlash(CMainFrame &frame, size_t length, std::vector<uint8_t> &bytes, std::string &error);

// One entry of the segment table for an image of `length` bytes: start and byte count.
struct SegmentSpan {
    uint32_t start;
    uint32_t count;
};
SegmentSpan SegmentOfImage(int index, size_t length);

} // namespace touchtool
