// The register image (REG51) built from the break context, the SFR image and the internal RAM
// image; register writes and the register view's rows.
#include <cstdio>
#include <cstring>

#include "emulink/driver_router.h"
#include "host/target_debug.h"

namespace {

constexpr uint8_t kPswBankBits = 0x18;
constexpr int kPswBankShift = 3;
// Stands in the top byte of nPC; the row functions mask it off and show the low 16 bits.
constexpr uint32_t kPcSpace = 0xFF000000;
const uint8_t kPorts[4] = {sfr::kP0, sfr::kP1, sfr::kP2, sfr::kP3};

// Turns the bank bits into the internal RAM offset of R0. PSW 0x10 selects bank 2, so R0 to R7 lie
// at offsets 16 to 23.
int BankBase(uint8_t psw) { return ((psw & kPswBankBits) >> kPswBankShift) * 8; }

// Row ids of the view.
enum : uint16_t { kRowA = 0x10, kRowB, kRowSp, kRowDptr0, kRowDptr1, kRowSts, kRowAuxc, kRowPc, kRowPsw = 0x100 };
struct PswField {
    const char *name;
    uint8_t mask;
};
// The position in this table fixes the row id: entry i is row kRowPsw + 1 + i. The number of
// entries is repeated as the literal 7 where ids are tested and as 8 for the closing row, so a
// change here must be made there too.
const PswField kPswFields[] = {{"p", 0x01},  {"f1", 0x02}, {"ov", 0x04}, {"rs", 0x18},
                               {"f0", 0x20}, {"ac", 0x40}, {"cy", 0x80}};

// The chip's SFR groups follow the fixed rows: group g (from kFirstSfrGroup) has the header row
// g * 256 for the whole SFR byte, then one row per bit-field item.
constexpr uint16_t kFirstSfrGroup = 2;
constexpr uint16_t kLastSfrGroup = 0xFF; // the id's high byte names the group
constexpr uint16_t kRowsPerGroupMax = 0xFF;
constexpr int kWholeByte = -1;

// Counts the zero bits below the lowest set bit: 0x18 gives 3. The test for a zero mask ends the
// loop, which would otherwise never find a set bit.
int Shift(uint8_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

} // namespace

// The SFR group and item (kWholeByte for the header row) of a row id; null for other ids.
const SFR_GROUP *CTargetDebug::SfrRow(uint16_t id, int &item) const {
    // The high byte picks the group and the low byte the row in it. Id 0x0203 is the first group's
    // third item: g is 2, so the index is 0, and item is 3 - 1 = 2.
    const uint16_t g = id >> 8;
    const std::vector<SFR_GROUP> &groups = ctx_.Selection().chip->sfrList;
    if (g < kFirstSfrGroup || size_t{g} - kFirstSfrGroup >= groups.size()) return nullptr;
    const SFR_GROUP &group = groups[g - kFirstSfrGroup];
    if (group.nAddr < 0 || group.nAddr > 0xFF) return nullptr;
    // A low byte of 0 gives -1, which is kWholeByte, so the header row needs no case of its own.
    item = static_cast<int>(id & 0xFF) - 1;
    // The size is cast to int because an unsigned comparison would turn the header's -1 into a
    // huge number and reject it. The closing row's item equals the size, so it yields null.
    if (item >= static_cast<int>(group.items.size())) return nullptr;
    return &group;
}

// The table is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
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
    // Ids 0 to 7 match no case below and are no SFR rows either, as their high byte is 0, so this
    // text stays.
    if (id < 8) std::snprintf(text, sizeof text, "0x%02x", reg.Rn[id]);
    switch (id) {
    case kRowA: std::snprintf(text, sizeof text, "0x%02x", reg.acc); break;
    case kRowB: std::snprintf(text, sizeof text, "0x%02x", reg.b); break;
    case kRowSp: std::snprintf(text, sizeof text, "0x%02x", reg.sp); break;
    // The low byte comes first in the image: bytes 0x34, 0x12 show as 0x1234.
    case kRowDptr0: std::snprintf(text, sizeof text, "0x%04x", reg.dptr0[0] | reg.dptr0[1] << 8); break;
    case kRowDptr1: std::snprintf(text, sizeof text, "0x%04x", reg.dptr1[0] | reg.dptr1[1] << 8); break;
    case kRowSts: std::snprintf(text, sizeof text, "0x%02x", reg.sts); break;
    case kRowAuxc: std::snprintf(text, sizeof text, "0x%02x", reg.auxc); break;
    case kRowPc: std::snprintf(text, sizeof text, "0x%04x", reg.nPC & 0xFFFF); break;
    case kRowPsw: std::snprintf(text, sizeof text, "0x%02x", reg.psw); break;
    default:
        int item = 0;
        if (id > kRowPsw && id <= kRowPsw + 7) {
            const uint8_t mask = kPswFields[id - kRowPsw - 1].mask;
            std::snprintf(text, sizeof text, "%d       ", (reg.psw & mask) >> Shift(mask));
        } else if (SfrRow(id, item)) {
            std::snprintf(text, sizeof text, item == kWholeByte ? "0x%02x" : "%d       ", RowValue(id));
        }
    }
    // Ids that name no value, such as the closing rows, leave the text empty.
    return text;
}

void CTargetDebug::ReadRegisters() {
    // With registerDirty set, reg holds values written by the host, and a reload from the images
    // would overwrite them.
    if (link_.registerDirty || link_.running) return;
    // Only the top byte is renewed here; the low 16 bits stay as they are in reg.
    reg.nPC = (reg.nPC & 0xFFFF) | kPcSpace;
    reg.sp = sfr_[sfr::kSp];
    reg.psw = sfr_[sfr::kPsw];
    reg.b = sfr_[sfr::kB];
    reg.acc = sfr_[sfr::kAcc];
    for (int i = 0; i < 4; ++i) reg.ports[i] = sfr_[kPorts[i]];
    reg.sts = sfr_[sfr::kSts];
    reg.auxc = sfr_[sfr::kDps];
    std::memcpy(reg.sfr91, sfr_ + sfr::k91, sizeof reg.sfr91);
    std::memcpy(reg.sfr9A, sfr_ + sfr::k9A, sizeof reg.sfr9A);
    // The break context stores the pointers high byte first and reg stores them low byte first,
    // hence the crossed indices. WriteRegisters crosses them back.
    reg.dptr0[0] = context_[kContextDptr0 + 1];
    reg.dptr0[1] = context_[kContextDptr0];
    reg.dptr1[0] = context_[kContextDptr1 + 1];
    reg.dptr1[1] = context_[kContextDptr1];
    for (const SFR_GROUP &g : ctx_.Selection().chip->sfrList)
        if (g.nAddr >= 0 && g.nAddr <= 0xFF) reg.sfr[g.nAddr] = sfr_[g.nAddr];
    // Must follow the loading of reg.psw above, because the bank bits decide which eight bytes of
    // internal RAM are R0 to R7.
    std::memcpy(reg.Rn, iram_ + BankBase(reg.psw), sizeof reg.Rn);
}

bool CTargetDebug::RefreshRegisters() {
    if (link_.running) return true; // the view shows the last stop's registers while the chip runs
    if (!BoardAnswers()) return false;
    ReadRegisters();
    return true;
}

bool CTargetDebug::WriteRegisters(const REG51 &image) {
    // The bank comes from the PSW of the new image, not from the one still in sfr_.
    std::memcpy(iram_ + BankBase(image.psw), image.Rn, sizeof image.Rn);
    // Bit 0 of auxc, which ReadRegisters loads from kDps, selects the pointer that shows through
    // DPL and DPH. Both pointers go into the context whichever is selected.
    const uint8_t *selected = (image.auxc & 1) ? image.dptr1 : image.dptr0;
    sfr_[sfr::kDpl] = selected[0];
    sfr_[sfr::kDph] = selected[1];
    context_[kContextDptr0] = image.dptr0[1];
    context_[kContextDptr0 + 1] = image.dptr0[0];
    context_[kContextDptr1] = image.dptr1[1];
    context_[kContextDptr1 + 1] = image.dptr1[0];
    // The first register that differs: the stack pointer, PSW, ACC and the pointer select go with
    // the break context at the next run; B (which the context does not carry), the ports and
    // 0x91-0x9C go to the chip at once.
    struct Slot {
        uint8_t sfr, value;
        bool toChip;
    };
    std::vector<Slot> slots = {{sfr::kSp, image.sp, false},
                               {sfr::kPsw, image.psw, false},
                               {sfr::kB, image.b, true},
                               {sfr::kAcc, image.acc, false}};
    for (int i = 0; i < 4; ++i) slots.push_back({kPorts[i], image.ports[i], true});
    slots.push_back({sfr::kDps, image.auxc, false});
    for (int i = 0; i < 6; ++i) slots.push_back({static_cast<uint8_t>(sfr::k91 + i), image.sfr91[i], true});
    for (int i = 0; i < 3; ++i) slots.push_back({static_cast<uint8_t>(sfr::k9A + i), image.sfr9A[i], true});
    for (const Slot &s : slots) {
        // The comparison is with the SFR image, not with reg, so it also finds changes the host
        // has already made in reg itself.
        if (sfr_[s.sfr] == s.value) continue;
        sfr_[s.sfr] = s.value;
        if (s.toChip && !WriteSfrToChip(s.sfr, s.value)) return false;
        break;
    }
    for (const SFR_GROUP &g : ctx_.Selection().chip->sfrList) {
        // The range test stands before the comparison because nAddr indexes both arrays.
        if (g.nAddr < 0 || g.nAddr > 0xFF || image.sfr[g.nAddr] == sfr_[g.nAddr]) continue;
        sfr_[g.nAddr] = image.sfr[g.nAddr];
        if (!WriteSfrToChip(static_cast<uint8_t>(g.nAddr), sfr_[g.nAddr])) return false;
    }
    // Reached only when no chip write failed, so after a failure reg still holds its former
    // values.
    std::memcpy(&reg, &image, sizeof reg);
    return true;
}

// A register call fails (busy) while the chip runs, once the session has ended, and when the
// board does not answer it (the session ends then).
uint32_t CTargetDebug::AllReg(uint16_t code) {
    if (link_.running || link_.disconnected) return RQ36_AG_BUSY;
    if (code != RQ36_REG_READ && code != RQ36_REG_WRITE) return RQ36_AG_INVALID;
    // Asked only after the code has been checked, so an unknown code is refused without any
    // traffic to the board.
    if (!BoardAnswers()) return RQ36_AG_BUSY;
    if (code == RQ36_REG_READ) {
        ReadRegisters();
        return RQ36_AG_OK;
    }
    // The call carries no values: the registers to write are those already standing in reg.
    const REG51 image = reg;
    if (!WriteRegisters(image)) return RQ36_AG_BUSY;
    // From here on ReadRegisters returns early, so the written values stay in reg while the flag
    // is set.
    link_.registerDirty = true;
    return RQ36_AG_OK;
}

// Gives the bytes a caller's buffer must hold for a register. Zero means the number is not
// handled, which RegAcc uses to leave the buffer alone.
size_t CTargetDebug::RegisterValueBytes(uint32_t number) {
    if (number <= RQ36_REGNUM_R7 || number == RQ36_REGNUM_ACC) return 1;
    if (number == RQ36_REGNUM_DPTR) return 2;
    return number == RQ36_REGNUM_PC ? 4 : 0;
}

uint32_t CTargetDebug::RegAcc(uint16_t code, uint32_t number, void *value) {
    if (link_.running || link_.disconnected) return RQ36_AG_BUSY;
    if (code != RQ36_REG_READ && code != RQ36_REG_WRITE) return RQ36_AG_INVALID;
    if (!value) return RQ36_AG_OK;
    if (!BoardAnswers()) return RQ36_AG_BUSY;
    // An unhandled number succeeds without doing anything, like a null value above. Past this
    // point the number is R0 to R7, ACC, DPTR or PC.
    if (RegisterValueBytes(number) == 0) return RQ36_AG_OK;
    REG51 image = reg;
    uint8_t *byte = static_cast<uint8_t *>(value);
    if (code == RQ36_REG_READ) {
        ReadRegisters();
        if (number < 8) *byte = reg.Rn[number];
        if (number == RQ36_REGNUM_ACC) *byte = reg.acc;
        // This is the first data pointer, low byte first, whichever pointer auxc selects.
        if (number == RQ36_REGNUM_DPTR) std::memcpy(value, reg.dptr0, 2);
        if (number == RQ36_REGNUM_PC) std::memcpy(value, &reg.nPC, 4);
        return RQ36_AG_OK;
    }
    // The PC is no SFR and has no slot in WriteRegisters, so it is set straight in reg. All four
    // bytes are taken as given; the next full ReadRegisters puts kPcSpace back into the top byte.
    if (number == RQ36_REGNUM_PC) {
        std::memcpy(&reg.nPC, value, 4);
        return RQ36_AG_OK;
    }
    if (number < 8)
        image.Rn[number] = *byte;
    else if (number == RQ36_REGNUM_ACC)
        image.acc = *byte;
    else
        std::memcpy(image.dptr0, value, 2);
    return WriteRegisters(image) ? RQ36_AG_OK : RQ36_AG_BUSY;
}

// Lists the rows in display order without their values, which FormatRow fills in. The ids built
// here must agree with the way SfrRow takes them apart.
std::vector<RQ36RegViewRow> CTargetDebug::BuildRegisterRows() const {
    std::vector<RQ36RegViewRow> rows;
    auto add = [&rows](uint16_t id, const char *name, uint8_t group, bool real) {
        // Zeroing the row leaves its value text empty, which tells FormatRow that it has not been
        // formatted yet.
        RQ36RegViewRow row = {};
        row.one = 1;
        row.group = group;
        row.id = id;
        std::snprintf(row.name, sizeof row.name, "%s", name);
        row.real = real ? 1 : 0;
        rows.push_back(row);
    };
    for (const REG_ROW &r : FixedRows()) add(r.id, r.name, r.id < 8 ? RQ36_REG_GROUP_REGS : RQ36_REG_GROUP_SYS, true);
    add(kRowPsw + 8, "", RQ36_REG_GROUP_SYS, false); // closes the PSW's children
    for (RQ36RegViewRow &row : rows)
        if (row.id == kRowPc) row.isPc = row.changed = 1;
    const std::vector<SFR_GROUP> &groups = ctx_.Selection().chip->sfrList;
    for (size_t i = 0; i < groups.size(); ++i) {
        const SFR_GROUP &group = groups[i];
        // The number follows the position in sfrList, so a group that is left out still uses up
        // its number and the later ids keep matching SfrRow.
        const size_t g = kFirstSfrGroup + i;
        // A group needs a header, its items and a closing row within one high byte. With 254 items
        // the closing row gets low byte 0xFF; with 255 it would run into the next group's header
        // id.
        if (g > kLastSfrGroup || group.items.size() >= kRowsPerGroupMax || group.nAddr < 0 || group.nAddr > 0xFF) {
            ctx_.SendIdeText("The register view leaves out the SFR group " + group.name + "\n");
            continue;
        }
        uint16_t id = static_cast<uint16_t>(g << 8);
        add(id, group.name.c_str(), RQ36_REG_GROUP_SYS, true);
        for (const SFR_ITEM &item : group.items) add(++id, item.name.c_str(), RQ36_REG_GROUP_SYS, true);
        add(++id, "", RQ36_REG_GROUP_SYS, false);
    }
    return rows;
}

// Marks a row as changed for one refresh. If A goes from 0x00 to 0x05, the first call sets changed
// and redraw; a second call with 0x05 clears changed and asks for one more redraw to remove the
// mark.
void CTargetDebug::FormatRow(RQ36RegViewRow &row) {
    const std::string text = RowValueText(row.id);
    const uint32_t value = RowValue(row.id);
    // The empty text covers a new row whose value is 0: it equals the zeroed lastValue, yet the
    // text must still be written. Such a row is not marked as changed.
    if (value != row.lastValue || row.value[0] == '\0') {
        std::snprintf(row.value, sizeof row.value, "%s", text.c_str());
        if (value != row.lastValue) row.changed = row.redraw = 1;
    } else if (row.changed) {
        row.changed = 0;
        row.redraw = 1;
    }
    row.lastValue = value;
}

// Decodes ids the same way as RowValueText, so a new row needs a case in both, and in SetRow if it
// can be edited. An unknown id gives 0.
uint32_t CTargetDebug::RowValue(uint16_t id) const {
    if (id < 8) return reg.Rn[id];
    switch (id) {
    case kRowA: return reg.acc;
    case kRowB: return reg.b;
    case kRowSp: return reg.sp;
    case kRowDptr0: return static_cast<uint32_t>(reg.dptr0[0] | reg.dptr0[1] << 8);
    case kRowDptr1: return static_cast<uint32_t>(reg.dptr1[0] | reg.dptr1[1] << 8);
    case kRowSts: return reg.sts;
    case kRowAuxc: return reg.auxc;
    case kRowPc: return reg.nPC & 0xFFFF;
    case kRowPsw: return reg.psw;
    default:
        if (id > kRowPsw && id <= kRowPsw + 7) {
            const uint8_t mask = kPswFields[id - kRowPsw - 1].mask;
            return static_cast<uint32_t>((reg.psw & mask) >> Shift(mask));
        }
        int item = 0;
        if (const SFR_GROUP *group = SfrRow(id, item)) {
            const uint8_t byte = reg.sfr[group->nAddr];
            if (item == kWholeByte) return byte;
            const uint8_t mask = static_cast<uint8_t>(group->items[item].nMask);
            // Brings the field down to bit 0: byte 0xA5 with mask 0x30 leaves 0x20, and a shift by
            // 4 gives 2.
            return static_cast<uint32_t>((byte & mask) >> Shift(mask));
        }
        return 0;
    }
}

bool CTargetDebug::SetRow(uint16_t id, uint32_t value) {
    if (link_.disconnected || link_.running || !BoardAnswers()) return false;
    // The edit is made in a copy, and reg takes it over only when WriteRegisters succeeds.
    REG51 image = reg;
    const uint8_t byte = static_cast<uint8_t>(value);
    if (id < 8) image.Rn[id] = byte;
    switch (id) {
    case kRowA: image.acc = byte; break;
    case kRowB: image.b = byte; break;
    case kRowSp: image.sp = byte; break;
    case kRowDptr0: image.dptr0[0] = byte, image.dptr0[1] = static_cast<uint8_t>(value >> 8); break;
    case kRowDptr1: image.dptr1[0] = byte, image.dptr1[1] = static_cast<uint8_t>(value >> 8); break;
    case kRowSts: image.sts = byte; break;
    case kRowAuxc: image.auxc = byte; break;
    case kRowPc: image.nPC = (value & 0xFFFF) | kPcSpace; break;
    case kRowPsw: image.psw = byte; break;
    default:
        int item = 0;
        if (id > kRowPsw && id <= kRowPsw + 7) {
            const uint8_t mask = kPswFields[id - kRowPsw - 1].mask;
            // Replaces the field and keeps the other bits. Setting rs (mask 0x18) to 2 in PSW 0x81
            // clears nothing, adds 2 << 3 = 0x10 and gives 0x91. The final mask cuts values too
            // wide for the field: 5 becomes 0x28 and then 0x08.
            image.psw = static_cast<uint8_t>((image.psw & ~mask) | ((value << Shift(mask)) & mask));
        } else if (const SFR_GROUP *group = SfrRow(id, item)) {
            uint8_t &sfrByte = image.sfr[group->nAddr];
            // The header row takes the full mask, whose shift is 0, so the same expression
            // replaces the whole byte.
            const uint8_t mask = item == kWholeByte ? 0xFF : static_cast<uint8_t>(group->items[item].nMask);
            sfrByte = static_cast<uint8_t>((sfrByte & ~mask) | ((value << Shift(mask)) & mask));
        }
    }
    return WriteRegisters(image);
}
