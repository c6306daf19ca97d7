// The host interface header compiled as C++, with its exports under C++ names declared.
#include "rq36_host_abi.h"

#include <type_traits>

static_assert(std::is_standard_layout<RQ36IdeBlock>::value, "the IDE block is a plain record");
static_assert(std::is_trivially_copyable<REG51>::value, "the register image is copied whole");
// InitJorv has two forms: the block form under its C name and the signature form under its C++ one.
static_assert(std::is_same<decltype(InitJorv(static_cast<RQ36InitJorvBlock *>(nullptr))), int>::value,
              "InitJorv block form");
static_assert(std::is_same<decltype(InitJorv("", "", "", "", false)), int>::value, "InitJorv signature form");

int main() {
    RQ36Segment segment = {};
    return segment.count == 0 ? 0 : 1;
}
