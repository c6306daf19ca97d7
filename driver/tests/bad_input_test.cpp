// RQ36Dll.so from the assembled driver folder under bad host input before and after the project
// hand-over: null records and pointers, unknown codes, spaces and register numbers. Every call
// answers with its refusal result and writes nothing outside the host's buffers (the sanitizers
// watch the rest).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "rq36_host_abi.h"
#include "tool_runner.h"

namespace {

// Loads the assembled driver library the way a host would, looks up its exports by name and calls
// them with null pointers and unknown codes, comparing what they answer with fixed results. Driver
// owns the library handle for the length of one test; the function pointers that Fn hands out must
// not be used after that Driver is gone, because its destructor closes the library. The calls
// share one loaded library, so state that an earlier call leaves is there for the later ones.
class Driver {
  public:
    Driver() {
        // The environment is set before dlopen, so that code which runs while the library loads
        // already sees these values.
        setenv("RQ36_UI", "none", 1);
        unsetenv("RQ36_BOARD");
        handle_ = dlopen((std::string(RQ36_DRIVER_FOLDER) + "/RQ36Dll.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle_, nullptr) << dlerror();
    }
    ~Driver() {
        if (handle_) dlclose(handle_);
    }
    template <typename F> F Fn(const char *name) const {
        void *symbol = handle_ ? dlsym(handle_, name) : nullptr;
        // EXPECT records the missing name but lets the caller go on, so Fn can return null and the
        // caller has to check the pointer.
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F>(symbol);
    }

  private:
    void *handle_ = nullptr;
};

} // namespace

TEST(BadHostInput, NullRecordsAndUnknownCodesAreRefused) {
    Driver d;
    auto cap = d.Fn<RQ36DllLm3Cap>("DllLm3Cap");
    auto enumLm = d.Fn<RQ36EnumLm351>("EnumLm351");
    auto init = d.Fn<RQ36AgInit>("AG_Init");
    auto memAcc = d.Fn<RQ36AgMemAcc>("AG_MemAcc");
    auto memAtt = d.Fn<RQ36AgMemAtt>("AG_MemAtt");
    auto allReg = d.Fn<RQ36AgAllReg>("AG_AllReg");
    auto regAcc = d.Fn<RQ36AgRegAcc>("AG_RegAcc");
    auto goStep = d.Fn<RQ36AgGoStep>("AG_GoStep");
    auto bpInfo = d.Fn<RQ36AgBpInfo>("AG_BpInfo");
    auto breakFunc = d.Fn<RQ36AgBreakFunc>("AG_BreakFunc");
    auto version = d.Fn<RQ36GetDllVersion>("GetDllVersion");
    ASSERT_TRUE(cap && enumLm && init && memAcc && memAtt && allReg && regAcc && goStep && bpInfo && breakFunc);
    // The calls run in order while this array is initialised; the loop below compares answers that
    // are already in, and the call text names the wrong one.
    struct Case {
        const char *call;
        uint32_t result, expected;
    } cases[] = {
        // A failed initialisation still answers the family: the host fails at AG_INITFEATURES.
        {"EnumLm351 null block", enumLm(nullptr, RQ36_ENUM_HAND_OVER), RQ36_DEVICE_FAMILY_8051},
        {"EnumLm351 unknown code", enumLm(nullptr, 77), 0},
        {"DllLm3Cap 2 null block", cap(RQ36_CAP_IDE_BLOCK, nullptr), RQ36_DEVICE_FAMILY_8051},
        {"DllLm3Cap 109 null block", cap(RQ36_CAP_PROJECT_LOOKUP, nullptr), 0},
        {"DllLm3Cap 1 null record", cap(RQ36_CAP_OPTIONS, nullptr), 0},
        {"DllLm3Cap 110 null record", cap(RQ36_CAP_SETTINGS_SHEET, nullptr), 0},
        {"DllLm3Cap unknown code", cap(4711, nullptr), 0},
        {"AG_MemAcc null address", memAcc(RQ36_MEM_READ, nullptr, nullptr, 4), RQ36_AG_OK},
        {"AG_MemAtt null range", memAtt(RQ36_MEMATT_MAP, 0, nullptr), RQ36_AG_OK},
        {"AG_RegAcc null value", regAcc(RQ36_REG_READ, 0, nullptr), RQ36_AG_OK},
        {"AG_RegAcc unknown code", regAcc(9, 0, nullptr), RQ36_AG_INVALID},
        {"AG_AllReg unknown code", allReg(9, nullptr), RQ36_AG_INVALID},
        {"AG_GoStep null address, no board", goStep(RQ36_GO_UNTIL, 1, nullptr), 0},
        {"AG_BpInfo null address", bpInfo(RQ36_BPINFO_QUERY, nullptr), 0},
        {"AG_Init item with null", init(RQ36_AG_INITITEM | RQ36_ITEM_MENU_TABLE, nullptr), RQ36_AG_OK},
    };
    for (const Case &c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
    EXPECT_EQ(breakFunc(RQ36_BRK_SET, 0, nullptr, nullptr), nullptr);
    // A usable address this time, so that the address is not what the call refuses.
    RQ36Address address = {0xFF000100, 0};
    EXPECT_EQ(breakFunc(RQ36_BRK_SET, 0, &address, nullptr), nullptr); // no attribute words
    // There is no result to compare: the check is that the call returns.
    version(nullptr);
}
