// The register image (REG51) built from the break context, the SFR image and the internal RAM
// image; register writes and the register view's rows.
#include <cstdio>
#include <cstring>

#include "emulink/driver_router.h"
#include "host/target_debug.h"

namespace {

constexpr uint8_t kPswBankBits = 0x18;
constexpr int kPswBankShift = 3;
constexpr uint32_t kPcSpace = 0xFF000000;
const uint8_t kPorts[4] = {sfr::kP0, sfr::kP1, sfr::kP2, sfr::kP3};

// Register numbers of the single-register access.
constexpr uint32_t kRegAcc = 20, kRegDptr0 = 24, kRegPc = 0x500;

int BankBase(uint8_t psw) { return ((psw & kPswBankBits) >> kPswBankShift) * 8; }

// Row ids of the view.
enum : uint16_t { kRowA = 0x10, kRowB, kRowSp, kRowDptr0, kRowDptr1, kRowSts, kRowAuxc, kRowPc, kRowPsw = 0x100 };
struct PswField {
    const char *name;
    uint8_t mask;
};
const PswField kPswFields[] = {{"p", 0x01},  {"f1", 0x02}, {"ov", 0x04}, {"rs", 0x18},
                               {"f0", 0x20}, {"ac", 0x40}, {"cy", 0x80}};

int Shift(uint8_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

} // namespace

const std::vector<REG_ROW> &CTargetDebug::FixedRows() {
    static const std::vector<REG_ROW> rows = [] {
        std::vector<REG_ROW> r;
        static const char *kRn[8] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"};
        for (uint16_t i = 0; i < 8; ++i) r.push_back({kRn[i], i});
        r.push_back({"a", kRowA});
        r.push_back({"b", kRowB});
        r.push_back({"sp", kRowSp});
        r.push_back({"dptr0", kRowDptr0});
        r.push_back({"dptr1", kRowDptr1});
        r.push_back({"sts", kRowSts});
        r.push_back({"auxc", kRowAuxc});
        r.push_back({"PC  $", kRowPc});
        r.push_back({"psw", kRowPsw});
        for (uint16_t i = 0; i < 7; ++i) r.push_back({kPswFields[i].name, static_cast<uint16_t>(kRowPsw + 1 + i)});
        return r;
    }();
    return rows;
}

std::string CTargetDebug::RowValueText(uint16_t id) const {
    char text[32] = "";
    if (id < 8) std::snprintf(text, sizeof text, "0x%02x", reg.Rn[id]);
    switch (id) {
    case kRowA: std::snprintf(text, sizeof text, "0x%02x", reg.acc); break;
    case kRowB: std::snprintf(text, sizeof text, "0x%02x", reg.b); break;
    case kRowSp: std::snprintf(text, sizeof text, "0x%02x", reg.sp); break;
    case kRowDptr0: std::snprintf(text, sizeof text, "0x%04x", reg.dptr0[0] | reg.dptr0[1] << 8); break;
    case kRowDptr1: std::snprintf(text, sizeof text, "0x%04x", reg.dptr1[0] | reg.dptr1[1] << 8); break;
    case kRowSts: std::snprintf(text, sizeof text, "0x%02x", reg.sts); break;
    case kRowAuxc: std::snprintf(text, sizeof text, "0x%02x", reg.dps); break;
    case kRowPc: std::snprintf(text, sizeof text, "0x%04x", reg.nPC & 0xFFFF); break;
    case kRowPsw: std::snprintf(text, sizeof text, "0x%02x", reg.psw); break;
    default:
        if (id > kRowPsw && id <= kRowPsw + 7) {
            const uint8_t mask = kPswFields[id - kRowPsw - 1].mask;
            std::snprintf(text, sizeof text, "%d       ", (reg.psw & mask) >> Shift(mask));
        }
    }
    return text;
}

void CTargetDebug::ReadRegisters() {
    if (registerDirty || running) return;
    reg.nPC = (reg.nPC & 0xFFFF) | kPcSpace;
    reg.sp = sfr_[sfr::kSp];
    reg.psw = sfr_[sfr::kPsw];
    reg.b = sfr_[sfr::kB];
    reg.acc = sfr_[sfr::kAcc];
    for (int i = 0; i < 4; ++i) reg.ports[i] = sfr_[kPorts[i]];
    reg.sts = sfr_[sfr::kSts];
    reg.dps = sfr_[sfr::kDps];
    std::memcpy(reg.sfr91, sfr_ + sfr::k91, sizeof reg.sfr91);
    std::memcpy(reg.sfr9A, sfr_ + sfr::k9A, sizeof reg.sfr9A);
    reg.dptr0[0] = context_[kContextDptr0 + 1];
    reg.dptr0[1] = context_[kContextDptr0];
    reg.dptr1[0] = context_[kContextDptr1 + 1];
    reg.dptr1[1] = context_[kContextDptr1];
    for (const SFR_GROUP &g : ctx_.m_pChipInfo->sfrList)
        if (g.nAddr >= 0 && g.nAddr <= 0xFF) reg.sfr[g.nAddr] = sfr_[g.nAddr];
    std::memcpy(reg.Rn, iram_ + BankBase(reg.psw), sizeof reg.Rn);
}

void CTargetDebug::WriteRegisters(const REG51 &image) {
    std::memcpy(iram_ + BankBase(image.psw), image.Rn, sizeof image.Rn);
    const uint8_t *selected = (image.dps & 1) ? image.dptr1 : image.dptr0;
    sfr_[sfr::kDpl] = selected[0];
    sfr_[sfr::kDph] = selected[1];
    context_[kContextDptr0] = image.dptr0[1];
    context_[kContextDptr0 + 1] = image.dptr0[0];
    context_[kContextDptr1] = image.dptr1[1];
    context_[kContextDptr1 + 1] = image.dptr1[0];
    // The first register that differs: the stack pointer, PSW, B, ACC and the pointer select go
    // with the break context at the next run, the ports and 0x91-0x9C to the chip at once.
    struct Slot {
        uint8_t sfr, value;
        bool toChip;
    };
    std::vector<Slot> slots = {{sfr::kSp, image.sp, false},
                               {sfr::kPsw, image.psw, false},
                               {sfr::kB, image.b, false},
                               {sfr::kAcc, image.acc, false}};
    for (int i = 0; i < 4; ++i) slots.push_back({kPorts[i], image.ports[i], true});
    slots.push_back({sfr::kDps, image.dps, false});
    for (int i = 0; i < 6; ++i) slots.push_back({static_cast<uint8_t>(sfr::k91 + i), image.sfr91[i], true});
    for (int i = 0; i < 3; ++i) slots.push_back({static_cast<uint8_t>(sfr::k9A + i), image.sfr9A[i], true});
    for (const Slot &s : slots) {
        if (sfr_[s.sfr] == s.value) continue;
        sfr_[s.sfr] = s.value;
        if (s.toChip && ctx_.m_pJvDriver) ctx_.m_pJvDriver->API_ICE_WriteSFR(s.sfr, s.value);
        break;
    }
    for (const SFR_GROUP &g : ctx_.m_pChipInfo->sfrList) {
        if (g.nAddr < 0 || g.nAddr > 0xFF || image.sfr[g.nAddr] == sfr_[g.nAddr]) continue;
        sfr_[g.nAddr] = image.sfr[g.nAddr];
        if (ctx_.m_pJvDriver) ctx_.m_pJvDriver->API_ICE_WriteSFR(static_cast<uint8_t>(g.nAddr), sfr_[g.nAddr]);
    }
    std::memcpy(&reg, &image, sizeof reg);
}

uint32_t CTargetDebug::AllReg(uint16_t code) {
    if (running || disconnected) return kAgBusy;
    if (code == kAgRead) {
        ReadRegisters();
        return kAgDone;
    }
    if (code == kAgWrite) {
        const REG51 image = reg;
        WriteRegisters(image);
        registerDirty = true;
        return kAgDone;
    }
    return kAgInvalid;
}

uint32_t CTargetDebug::RegAcc(uint16_t code, uint32_t number, void *value) {
    if (running || disconnected) return kAgBusy;
    if (code != kAgRead && code != kAgWrite) return kAgInvalid;
    if (!value) return kAgDone;
    REG51 image = reg;
    uint8_t *byte = static_cast<uint8_t *>(value);
    if (code == kAgRead) {
        ReadRegisters();
        if (number < 8) *byte = reg.Rn[number];
        if (number == kRegAcc) *byte = reg.acc;
        if (number == kRegDptr0) std::memcpy(value, reg.dptr0, 2);
        if (number == kRegPc) std::memcpy(value, &reg.nPC, 4);
        return kAgDone;
    }
    if (number == kRegPc) {
        std::memcpy(&reg.nPC, value, 4);
        return kAgDone;
    }
    if (number < 8)
        image.Rn[number] = *byte;
    else if (number == kRegAcc)
        image.acc = *byte;
    else if (number == kRegDptr0)
        std::memcpy(image.dptr0, value, 2);
    else
        return kAgDone;
    WriteRegisters(image);
    return kAgDone;
}
