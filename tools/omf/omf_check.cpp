/*
 * Reads an object file or library from first byte to last, checks it against the format's rules
 * and returns a summary of its modules. Each pass of the main loop frames one record, decodes it
 * by the layout for its type, prints it if a dump stream was given, and hands it to the rules that
 * fit the current state: outside a module, inside a normal one, or inside an extended one. Ids,
 * content size and index entries gathered from earlier records decide what later records may hold,
 * so records must be handled in file order. What only the whole file can show, such as an index
 * that disagrees with its modules, is checked after the last record. The first broken rule ends
 * the run with a FormatError carrying a file offset.
 */
#include "omf_check.h"

#include <cstdio>
#include <optional>
#include <unordered_map>

#include "omf_text.h"

namespace omf {
namespace {

// The width is a minimum, padded with zeros: 0x5 with width 4 gives "0x0005", and a larger value
// is printed in full. Sixteen digits, the prefix and the terminator fit the buffer.
std::string Hex(uint64_t value, int width) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%0*llX", width, static_cast<unsigned long long>(value));
    return buf;
}

bool IsLibraryIndexRecord(uint8_t type) {
    return type == kLibModuleLocations || type == kLibModuleNames || type == kLibExtModuleNames ||
           type == kLibDictionary;
}

bool IsLibraryRecord(uint8_t type) { return IsLibraryIndexRecord(type) || type == kLibHeader; }

bool IsFixups(uint8_t type) { return type == kFixups || type == kFixupsWide; }
bool IsContent(uint8_t type) { return type == kContent || type == kContentWide; }
bool IsPublics(uint8_t type) { return type == kPublicDefs || type == kPublicDefsWide; }

// Bytes of the content that a fixup type patches.
size_t PatchedBytes(uint32_t fixupType) {
    // Every type not listed counts as one byte, even an unknown one. CheckFields therefore uses
    // the result in a normal module only for types up to kFixupLastKnown.
    return fixupType == kFixupWord || fixupType == kFixupInBlock || fixupType == kFixupRelativeWord ? 2 : 1;
}

// The content is a view into the file without the frame header and the checksum. Positions found
// while decoding count from its start, so ContentOffset() must be added before they are reported.
struct RawRecord {
    uint64_t offset;
    uint8_t type;
    std::span<const uint8_t> content;
    uint64_t ContentOffset() const { return offset + kFrameHeaderSize; }
};

// The library header and index as read so far.
struct LibraryIndex {
    // Taken from the library header. It caps locations and groups while the index is read, and at
    // the end all three lists must have exactly this length.
    uint32_t moduleCount = 0;
    uint64_t indexOffset = 0;
    // Empty until the first index record of any type, the dictionary included. Together with
    // dictionaryBegun it tells whether the reader stands between the start of the index and its
    // dictionary.
    std::optional<uint64_t> firstIndexRecord;
    bool dictionaryBegun = false;
    std::vector<uint64_t> locations;
    std::vector<std::string> names;
    // Entry i of locations, names and groups belongs to the same module, so the three lists are
    // matched by position only.
    std::vector<std::vector<std::string>> groups; // closed dictionary groups
    std::vector<std::string> openGroup;
};

// Holds the reading state for one file. Nothing resets pos_ or the index, so an instance serves
// for a single Run().
class FileChecker {
  public:
    FileChecker(std::span<const uint8_t> file, std::ostream *dump) : file_(file), dump_(dump) {}

    FileSummary Run() {
        // Without this test the loop would not run and Finish() would report a missing module
        // header instead of the real cause.
        if (file_.empty()) throw FormatError{0, "the file is empty"};
        while (pos_ < file_.size()) Handle(NextRecord());
        Finish();
        return summary_;
    }

  private:
    // Framing: the record at pos_, its length and checksum checked.
    RawRecord NextRecord() {
        uint64_t offset = pos_;
        size_t left = file_.size() - pos_;
        // Must come first: it keeps the three header bytes read below inside the file, and keeps
        // left - kFrameHeaderSize from wrapping around.
        if (left < kFrameHeaderSize)
            throw FormatError{offset, "record header cut short: " + std::to_string(left) + " byte(s) left in the file"};
        uint8_t type = file_[pos_];
        // Low byte first: the bytes 05 01 give 0x0105, or 261. The length covers the content and
        // the checksum, but not the frame header.
        size_t length = file_[pos_ + 1] | (size_t(file_[pos_ + 2]) << 8);
        // A zero length has to stop here, because length - kChecksumSize at the end would wrap
        // around to a huge size.
        if (length == 0)
            throw FormatError{offset, "record of type " + Hex(type, 2) + " has length 0 (no room for its checksum)"};
        if (left - kFrameHeaderSize < length)
            throw FormatError{offset, "record of type " + Hex(type, 2) + " and length " + std::to_string(length) +
                                          " runs past the end of the file (" + std::to_string(left - kFrameHeaderSize) +
                                          " byte(s) left)"};
        size_t total = kFrameHeaderSize + length;
        uint8_t sum = 0;
        // The sum runs over header, content and checksum modulo 256 and must be 0. A record 02 01
        // 00 therefore needs the checksum FD, as 02 + 01 + 00 + FD is 100 hex.
        for (size_t i = 0; i < total; ++i) sum = uint8_t(sum + file_[pos_ + i]);
        if (sum != 0)
            throw FormatError{offset, "checksum error in record of type " + Hex(type, 2) + ": its bytes sum to " +
                                          Hex(sum, 2) + ", not 0"};
        // Moved before the record is handled, so during Handle() pos_ is the offset just past the
        // current record. The module end code relies on that.
        pos_ += total;
        return {offset, type, file_.subspan(offset + kFrameHeaderSize, length - kChecksumSize)};
    }

    // Decodes, prints, then checks. A record that decodes but breaks a later rule is thus already
    // in the dump when the error is thrown.
    void Handle(const RawRecord &rec) {
        // Inside a module its own format picks the layout table. Outside, only the extended module
        // name record uses the extended table, and all other types are looked up as normal ones.
        bool extended = module_ ? omf2_ : rec.type == omf2::kModuleName;
        const Layout *layout = extended ? FindOmf2Layout(rec.type) : FindLayout(rec.type);
        DecodedRecord d;
        if (layout) {
            try {
                d = DecodeContent(*layout, rec.content);
            } catch (const FormatError &e) {
                // The decoder counts from the start of the content; the error is thrown again with
                // the offset counted from the start of the file.
                throw FormatError{rec.ContentOffset() + e.offset, e.message};
            }
        }
        Print(rec, layout, d);
        // Saved before the flag changes. A first record that cannot open a file means the file is
        // something else, which gets a different message from a bad record further on.
        bool first = !anyRecord_;
        anyRecord_ = true;
        if (!layout) {
            if (first) throw NotObject(rec);
            throw FormatError{rec.offset, "unknown record type " + Hex(rec.type, 2)};
        }
        if (module_ && omf2_) {
            InOmf2Module(rec, *layout, d);
        } else if (module_) {
            InModule(rec, *layout, d);
        } else {
            OutsideModule(rec, *layout, d, first);
        }
    }

    FormatError NotObject(const RawRecord &rec) const {
        return {rec.offset, "not an object module: the first record has type " + Hex(rec.type, 2)};
    }

    void OutsideModule(const RawRecord &rec, const Layout &layout, const DecodedRecord &d, bool first) {
        uint8_t type = rec.type;
        if (type == kMakeInfo) {
            // Only the first of several make information records is kept, so the start of the
            // module covers all of them.
            if (!moduleStart_) moduleStart_ = rec.offset;
            return;
        }
        if (type == kModuleHeader) return BeginModule(rec, d);
        if (type == omf2::kModuleName) return BeginOmf2Module(rec, d);
        if (type == kLibHeader) {
            // Nothing but make information may come before the library header. Clearing the flag
            // below also makes a second library header fail here.
            if (!recordsBeforeHeaderAreMake_)
                throw FormatError{rec.offset, "library header not at the start of the file"};
            recordsBeforeHeaderAreMake_ = false;
            summary_.library = true;
            index_.moduleCount = d.head[0].number;
            // The position is stored as a block number and a byte within the block: block 2, byte
            // 5 is 2 * kLibraryBlockSize + 5. The 64-bit cast keeps the product from overflowing.
            index_.indexOffset = uint64_t(d.head[1].number) * kLibraryBlockSize + d.head[2].number;
            // Make information ahead of the library header belongs to the library, and must not
            // become the start of its first module.
            moduleStart_.reset();
            return;
        }
        recordsBeforeHeaderAreMake_ = false;
        if (IsLibraryIndexRecord(type)) {
            if (!summary_.library)
                throw FormatError{rec.offset, "library record " + Hex(type, 2) + " outside a library"};
            moduleStart_.reset();
            return IndexRecord(rec, d);
        }
        // In a file that is not a library this record is accepted between modules, even as the
        // first one. It leaves moduleStart_ alone, so make information before it still counts for
        // the next module.
        if (type == kBankConfig && !summary_.library) return;
        if (first) throw NotObject(rec);
        throw FormatError{rec.offset, "record " + std::string(layout.name) + " outside a module"};
    }

    void BeginModule(const RawRecord &rec, const DecodedRecord &d) {
        recordsBeforeHeaderAreMake_ = false;
        // A module may come before the index or once the dictionary has begun, but not in between.
        if (index_.firstIndexRecord && !index_.dictionaryBegun)
            throw FormatError{rec.offset, "module header inside the library index"};
        ModuleSummary m;
        m.start = moduleStart_.value_or(rec.offset);
        m.header = rec.offset;
        m.name = d.head[0].text;
        moduleStart_.reset();
        // Kept as a member too, because CheckFields() needs it for every later record of the
        // module to tell linker output from other modules.
        translator_ = uint8_t(d.head[1].number);
        m.translator = translator_;
        uint32_t model = d.head[2].number;
        if (translator_ < kTranslatorAssembler)
            throw FormatError{rec.offset,
                              "translator id " + Hex(translator_, 2) + " is not that of an 8051 object module"};
        // Only modules of the compiler may carry a memory model; for every other translator the
        // byte has to be 0.
        if (translator_ != kTranslatorCompiler && model != 0)
            throw FormatError{rec.offset, "model byte " + Hex(model, 2) + " of a translator " + Hex(translator_, 2) +
                                              " module is not 0"};
        CheckZeroTail(rec, d);
        // One slot for each id from 0 to kMaxId. Assigning afresh also drops the ids of the
        // previous module, since a definition counts only within its own module.
        segments_.assign(kMaxId + 1, false);
        externals_.assign(kMaxId + 1, false);
        lastContentSize_.reset();
        omf2_ = false;
        // Set last, when all header checks have passed. From here on Handle() sends records to
        // InModule().
        module_ = std::move(m);
    }

    // An extended (OMF2) module: its segment and external ids are implicit, counted from 1 and 0
    // in the order of their definitions.
    void BeginOmf2Module(const RawRecord &rec, const DecodedRecord &d) {
        recordsBeforeHeaderAreMake_ = false;
        if (index_.firstIndexRecord && !index_.dictionaryBegun)
            throw FormatError{rec.offset, "module header inside the library index"};
        ModuleSummary m;
        m.start = moduleStart_.value_or(rec.offset);
        m.header = rec.offset;
        m.name = d.head[0].text;
        moduleStart_.reset();
        // CheckFields() exempts segment references when the translator is the linker. Setting this
        // value keeps one left over from an earlier module from switching the checks off.
        translator_ = kTranslatorCompiler;
        // Segment ids run from 1 to kX2MaxSegments and so need one slot more; external ids run
        // from 0 to kX2MaxExternals - 1.
        segments_.assign(kX2MaxSegments + 1, false);
        externals_.assign(kX2MaxExternals, false);
        segmentCount_ = 0;
        externalCount_ = 0;
        userClassCount_ = 0;
        relocItemsBefore_ = 0;
        lastContentSize_.reset();
        omf2_ = true;
        module_ = std::move(m);
    }

    // Applies the rules of an extended module in a fixed order: placement, definitions, field
    // checks, then the state for the next record. The content size is replaced only after
    // CheckFields(), which still needs the size from the record before.
    void InOmf2Module(const RawRecord &rec, const Layout &layout, const DecodedRecord &d) {
        uint8_t type = rec.type;
        if (type == omf2::kModuleName)
            throw FormatError{rec.offset, "module name record inside module " + QuoteName(module_->name) +
                                              " (it has no module end record)"};
        if (type == kMakeInfo) throw FormatError{rec.offset, "record AMAKE inside a module"};
        // Also guarantees that lastContentSize_ holds a value when CheckFields() reads it for a
        // fixup. As each record clears it, a content record can be followed by only one fixup
        // record.
        if (type == omf2::kFixups && !lastContentSize_)
            throw FormatError{rec.offset, "fixup record does not directly follow a content record"};
        // The items of a relocation record are left undecoded in the tail, where RelocItems()
        // takes them apart. In other records a tail means surplus bytes.
        if (type != omf2::kRelocItems && !d.tail.empty())
            throw FormatError{rec.ContentOffset() + rec.content.size() - d.tail.size(),
                              std::to_string(d.tail.size()) + " byte(s) after the fields of the record"};
        if (type == omf2::kUserClass) UserClass(rec, d);
        if (type == omf2::kSegmentDef) {
            if (segmentCount_ == kX2MaxSegments)
                throw FormatError{rec.offset, "more than " + std::to_string(kX2MaxSegments) + " segments"};
            // Incremented first, so the first segment gets id 1. It is registered before the field
            // checks of its own record.
            segments_[++segmentCount_] = true;
            const uint32_t cls = d.head[6].number;
            // The first comparison keeps the subtraction from wrapping. With two user classes
            // defined, kFirstUserClass + 1 is accepted and kFirstUserClass + 2 is refused.
            if (cls >= omf2::kFirstUserClass && cls - omf2::kFirstUserClass >= userClassCount_)
                throw FormatError{rec.offset, "segment class " + Hex(cls, 2) +
                                                  " names no user class defined before it (" +
                                                  std::to_string(userClassCount_) + " defined)"};
        }
        CheckFields(layout, layout.head, d.head, rec.ContentOffset());
        for (const DecodedEntry &e : d.entries)
            CheckFields(layout, e.fields, e.values, rec.ContentOffset() + e.position);
        if (type == omf2::kOverlayGroup && d.head.back().number != d.entries.size())
            throw FormatError{rec.offset, "overlay group counts " + std::to_string(d.head.back().number) +
                                              " partner(s) but lists " + std::to_string(d.entries.size())};
        if (type == omf2::kExternalDefs)
            for (size_t i = 0; i < d.entries.size(); ++i) {
                // Tested for each entry, because one record can define many externals and the
                // limit may be reached halfway through it.
                if (externalCount_ == kX2MaxExternals)
                    throw FormatError{rec.ContentOffset() + d.entries[i].position,
                                      "more than " + std::to_string(kX2MaxExternals) + " externals"};
                // Incremented afterwards, so the first external gets id 0.
                externals_[externalCount_++] = true;
            }
        if (type == omf2::kRelocItems) RelocItems(rec, d);

        lastContentSize_.reset();
        if (type == omf2::kContent) lastContentSize_ = d.head.back().text.size();
        if (type == omf2::kPublicDefs)
            for (const DecodedEntry &e : d.entries) module_->publics.push_back(e.values.back().text);
        if (type == omf2::kModuleEnd) {
            // pos_ is already past the module end record, so end is the offset of the first byte
            // after the module.
            module_->end = pos_;
            // The size before the push is the index the module will get. Both offsets are entered
            // because a library index may point at either; without make information they are the
            // same key.
            moduleAt_[module_->start] = summary_.modules.size();
            moduleAt_[module_->header] = summary_.modules.size();
            summary_.modules.push_back(std::move(*module_));
            module_.reset();
            omf2_ = false;
        }
    }

    // A user class renames a class that may be renamed, and is named after it.
    void UserClass(const RawRecord &rec, const DecodedRecord &d) {
        const uint32_t base = d.head[0].number;
        const std::string &name = d.head[1].text;
        const omf2::RenamedClass *renamed = nullptr;
        for (const omf2::RenamedClass &c : omf2::kRenamedClasses)
            if (c.memoryClass == base) renamed = &c;
        if (!renamed)
            throw FormatError{rec.offset,
                              "user class of memory class " + Hex(base, 2) + ", which no user class may rename"};
        const std::string prefix = std::string(renamed->name) + omf2::kUserClassSeparator;
        // The name must be longer than the prefix and begin with it, so the prefix alone is
        // refused and one character more is enough.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            throw FormatError{rec.offset, "user class name " + QuoteName(name) + " is not " + QuoteName(prefix) +
                                              " and a name of its own"};
        // Counted only after the checks. The running count is what lets segment definitions refer
        // to user classes by number, in the order of their definition.
        ++userClassCount_;
    }

    // The items of a relocation record: u16 code, u16 flags, a count of 0..3 expressions (an
    // instruction without operands has none), each a u32 kind word and the fields its bits
    // announce. Printed below the record's line.
    void RelocItems(const RawRecord &rec, const DecodedRecord &d) {
        // Each record states how many items came before it in the module. After records with 3 and
        // 2 items the next one has to say 5.
        if (d.head[0].number != relocItemsBefore_)
            throw FormatError{rec.ContentOffset(), "relocation record counts " + std::to_string(d.head[0].number) +
                                                       " earlier item(s), the module has " +
                                                       std::to_string(relocItemsBefore_)};
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(d.tail.data()), d.tail.size());
        // The tail ends where the content ends, so its file offset is the end of the content minus
        // its size. Errors below add the position within the tail.
        uint64_t base = rec.ContentOffset() + rec.content.size() - d.tail.size();
        size_t at = 0;
        // Reads a value of up to four bytes, low byte first, and moves on: 34 12 gives 0x1234.
        // Since at never passes the end, the subtraction in the test cannot wrap.
        auto take = [&](size_t width) {
            if (bytes.size() - at < width)
                throw FormatError{base + at, "relocation item cut short at the end of the record"};
            uint32_t v = 0;
            for (size_t i = 0; i < width; ++i) v |= uint32_t(bytes[at + i]) << (8 * i);
            at += width;
            return v;
        };
        while (at < bytes.size()) {
            uint64_t itemAt = base + at;
            // The initializers of one declaration are evaluated from left to right, so the three
            // reads follow the order in the file.
            uint32_t code = take(2), flags = take(2), count = take(1);
            if (count > omf2::kMaxRelocExprs)
                throw FormatError{itemAt,
                                  "relocation item with " + std::to_string(count) + " expressions (0 to 3 allowed)"};
            if (dump_) *dump_ << "  code=" << code << " flags=" << Hex(flags, 4) << " exprs=" << count << "\n";
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t kind = take(4);
                // The text is built even without a dump, because the take() calls inside it are
                // what moves past the fields. Skipping them would make the next expression start
                // at the wrong byte.
                std::string line = "    EXPR kind=" + Hex(kind, 8);
                if (kind & omf2::kExprClassMask) line += " base=" + std::to_string(take(4));
                // The groups of fields always come in this order, whichever are present. A kind
                // with only a value takes 4 + 1 + 4 = 9 bytes; one with base, value and name takes
                // 4 + 4 + 5 + 8 = 21.
                if (kind & omf2::kExprHasValue) {
                    uint32_t bit = take(1);
                    if (bit > omf2::BF_BITS)
                        throw FormatError{base + at - 1, "bit flag " + std::to_string(bit) + " is not 0 or 1"};
                    line += " bit=" + std::to_string(bit);
                    line += " value=" + Hex(take(4), 8);
                }
                if (kind & omf2::kExprHasName) {
                    line += " off=" + Hex(take(4), 8);
                    line += " rname=" + std::to_string(take(4));
                }
                if (dump_) *dump_ << line << "\n";
            }
            ++relocItemsBefore_;
        }
    }

    // An empty tail passes. The offset reported is the start of the tail, not that of the byte
    // that differs from 0.
    void CheckZeroTail(const RawRecord &rec, const DecodedRecord &d) {
        for (char c : d.tail)
            if (c != 0)
                throw FormatError{rec.ContentOffset() + rec.content.size() - d.tail.size(),
                                  "bytes after the fields of the record must be 0"};
    }

    // Applies the rules of a normal module. Fields are checked against the state left by the
    // record before, which is replaced afterwards, and the module is closed last because that
    // empties module_.
    void InModule(const RawRecord &rec, const Layout &layout, const DecodedRecord &d) {
        uint8_t type = rec.type;
        if (type == kModuleHeader)
            throw FormatError{rec.offset, "module header inside module " + QuoteName(module_->name) +
                                              " (it has no module end record)"};
        if (IsLibraryRecord(type))
            throw FormatError{rec.offset, "library record " + std::string(layout.name) + " inside a module"};
        if (type == kMakeInfo || type == kBankConfig)
            throw FormatError{rec.offset, "record " + std::string(layout.name) + " inside a module"};
        // Keeps the later use of *lastContentSize_ valid. Fixups themselves clear the size, so a
        // second fixup record in a row is refused.
        if (IsFixups(type) && !lastContentSize_)
            throw FormatError{rec.offset, "fixup record does not directly follow a content record"};
        // The module end record may have a tail; EndModule() then requires it to be all zeros.
        if (type != kModuleEnd && !d.tail.empty())
            throw FormatError{rec.ContentOffset() + rec.content.size() - d.tail.size(),
                              std::to_string(d.tail.size()) + " byte(s) after the fields of the record"};

        CheckFields(layout, layout.head, d.head, rec.ContentOffset());
        for (const DecodedEntry &e : d.entries)
            CheckFields(layout, e.fields, e.values, rec.ContentOffset() + e.position);

        // Cleared for every record and set again only for content, so the size never outlives the
        // record that directly follows.
        lastContentSize_.reset();
        if (IsContent(type)) lastContentSize_ = d.head[2].text.size();
        if (IsPublics(type))
            for (const DecodedEntry &e : d.entries) module_->publics.push_back(e.values.back().text);
        if (type == kModuleEnd) EndModule(rec, d);
    }

    // Closes the module if the name repeats the one in the header exactly. The summary entry and
    // both offsets are recorded before module_ is emptied, which sends the next record to
    // OutsideModule().
    void EndModule(const RawRecord &rec, const DecodedRecord &d) {
        if (d.head[0].text != module_->name)
            throw FormatError{rec.offset, "module end names " + QuoteName(d.head[0].text) + ", the header " +
                                              QuoteName(module_->name)};
        CheckZeroTail(rec, d);
        module_->end = pos_;
        moduleAt_[module_->start] = summary_.modules.size();
        moduleAt_[module_->header] = summary_.modules.size();
        summary_.modules.push_back(std::move(*module_));
        module_.reset();
    }

    // Reserved bytes, id ranges, ids defined before use, fixups inside their content.
    void CheckFields(const Layout &layout, Fields fields, const Values &values, uint64_t offset) {
        bool absolute = translator_ == kTranslatorLinker; // its segment fields are bank bytes
        uint32_t referenceKind = 0, fixupType = 0;
        std::optional<uint32_t> location; // fixup entries only
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field &f = fields[i];
            uint32_t v = values[i].number;
            if (f.kind == FieldKind::Id) {
                // Tested before the general limit, to give a more exact message for wide ids.
                if (layout.wide && (v & kWideIdReservedBits))
                    throw FormatError{offset,
                                      "id " + Hex(v, 4) + " in " + SingleQuoted(f.key) + " has its top two bits set"};
                // In a normal module this bound keeps the lookups by id below inside segments_ and
                // externals_, which have kMaxId + 1 slots.
                if (v > kMaxId)
                    throw FormatError{offset, "id " + std::to_string(v) + " in " + SingleQuoted(f.key) + " is above " +
                                                  std::to_string(kMaxId)};
            }
            switch (f.role) {
            case Role::None: break;
            case Role::MustBeZero:
                if (v != 0)
                    throw FormatError{offset, "reserved field " + SingleQuoted(f.key) + " is " + Hex(v, 2) + ", not 0"};
                break;
            case Role::SegmentDef:
                // Id 0 is not recorded as a definition, matching RequireSegment(), which accepts
                // it without one.
                if (v != 0) segments_[v] = true;
                break;
            case Role::SegmentRef:
                if (!absolute) RequireSegment(v, f.key, offset);
                break;
            case Role::ExternalDef: externals_[v] = true; break;
            case Role::ReferenceKind:
                if (v > kRefExternal)
                    throw FormatError{offset, "reference kind " + std::to_string(v) + " is not 0, 1 or 2"};
                referenceKind = v;
                break;
            case Role::ReferenceId:
                // External ids must be defined in linker output as well, and here 0 is an ordinary
                // id. The other kinds name a segment, which is checked only outside linker output.
                if (referenceKind == kRefExternal) {
                    if (!externals_[v])
                        throw FormatError{offset,
                                          "external id " + std::to_string(v) + " is not defined in this module"};
                } else if (!absolute) {
                    RequireSegment(v, f.key, offset);
                }
                break;
            case Role::FixupType: fixupType = v; break;
            case Role::FixupLocation: location = v; break;
            case Role::BitFlag:
                if (v > omf2::BF_BITS)
                    throw FormatError{offset,
                                      "flag " + SingleQuoted(f.key) + " is " + std::to_string(v) + ", not 0 or 1"};
                break;
            }
        }
        // An extended fixup item fixes the one byte it stands for.
        size_t patched = omf2_ ? 1 : PatchedBytes(fixupType);
        // With 16 data bytes a two-byte fixup at 0x000E passes, as 14 + 2 = 16, and one at 0x000F
        // fails with 17. In a normal module, types above kFixupLastKnown are left out because
        // their width is not known.
        if (location && (omf2_ || fixupType <= kFixupLastKnown) && *location + patched > *lastContentSize_)
            throw FormatError{offset, "fixup at location " + Hex(*location, 4) + " patches beyond the " +
                                          std::to_string(*lastContentSize_) + " data byte(s) of its content record"};
    }

    // Id 0 passes without a definition; any other id must have been defined by an earlier record
    // or an earlier field.
    void RequireSegment(uint32_t id, std::string_view key, uint64_t offset) const {
        if (id != 0 && !segments_[id])
            throw FormatError{offset, "segment id " + std::to_string(id) + " in " + SingleQuoted(key) +
                                          " is not defined in this module"};
    }

    void IndexRecord(const RawRecord &rec, const DecodedRecord &d) {
        LibraryIndex &x = index_;
        // The first index record has to stand exactly where the library header said the index
        // begins. Later ones are not compared again.
        if (!x.firstIndexRecord) {
            x.firstIndexRecord = rec.offset;
            if (rec.offset != x.indexOffset)
                throw FormatError{rec.offset,
                                  "the library index begins here, the library header says at " + Hex(x.indexOffset, 6)};
        }
        if (rec.type == kLibDictionary) {
            x.dictionaryBegun = true;
            for (const DecodedEntry &e : d.entries) {
                const std::string &name = e.values[0].text;
                // An empty name closes the group of one module. The entries A, B, "", C, "" give
                // the groups {A, B} and {C}. As the open group is kept in index_, it may continue
                // into the next dictionary record.
                if (!name.empty()) {
                    x.openGroup.push_back(name);
                    continue;
                }
                if (x.groups.size() == x.moduleCount)
                    throw FormatError{rec.offset, "the dictionary has more module groups than the library's " +
                                                      std::to_string(x.moduleCount) + " module(s)"};
                x.groups.push_back(std::move(x.openGroup));
                // A moved-from vector has no specified content, so it is cleared before the next
                // group is collected.
                x.openGroup.clear();
            }
            return;
        }
        // Once the dictionary has begun, only further dictionary records may extend the index.
        if (x.dictionaryBegun) throw FormatError{rec.offset, "library index record after the dictionary"};
        if (rec.type == kLibModuleLocations) {
            for (const DecodedEntry &e : d.entries) {
                if (x.locations.size() == x.moduleCount)
                    throw FormatError{rec.offset, "more module locations than the library's " +
                                                      std::to_string(x.moduleCount) + " module(s)"};
                x.locations.push_back(uint64_t(e.values[0].number) * kLibraryBlockSize + e.values[1].number);
            }
        } else {
            // Names are not capped here; a surplus shows up when FinishLibrary() compares the
            // counts.
            for (const DecodedEntry &e : d.entries) x.names.push_back(e.values[0].text);
        }
    }

    void Finish() {
        uint64_t end = file_.size();
        if (module_)
            throw FormatError{end, "the file ends inside module " + QuoteName(module_->name) +
                                       " (it has no module end record)"};
        // A plain object file needs at least one module, while a library may be empty if its
        // header says so.
        if (!summary_.library) {
            if (summary_.modules.empty()) throw FormatError{end, "the file holds no module header"};
            return;
        }
        FinishLibrary();
    }

    void FinishLibrary() {
        const LibraryIndex &x = index_;
        uint64_t end = file_.size();
        std::string count = std::to_string(x.moduleCount);
        // Only a library with no modules may do without a dictionary.
        if (!x.dictionaryBegun && x.moduleCount != 0) throw FormatError{end, "the library has no dictionary"};
        if (x.locations.size() != x.moduleCount)
            throw FormatError{end, "the index locates " + std::to_string(x.locations.size()) + " of " + count +
                                       " module(s)"};
        if (x.names.size() != x.moduleCount)
            throw FormatError{end, "the index names " + std::to_string(x.names.size()) + " of " + count + " module(s)"};
        // A group still open means that names were read without the empty name that closes them.
        // With the two tests above, this ensures that the loop below can index all three lists up
        // to moduleCount.
        if (x.groups.size() != x.moduleCount || !x.openGroup.empty())
            throw FormatError{end, "the dictionary covers " + std::to_string(x.groups.size()) + " of " + count +
                                       " module(s)"};
        if (dump_)
            *dump_ << "# library of " << x.moduleCount << " module(s), index at " << Hex(x.indexOffset, 6) << "\n";
        for (size_t i = 0; i < x.moduleCount; ++i) {
            // The location must match a recorded start or header offset exactly; an offset
            // elsewhere within a module is not accepted.
            const ModuleSummary *m = ModuleAt(x.locations[i]);
            if (!m)
                throw FormatError{end, "module " + std::to_string(i) + " is located at " + Hex(x.locations[i], 6) +
                                           ", where no module starts"};
            if (m->name != x.names[i])
                throw FormatError{m->header, "module " + std::to_string(i) + " is named " + QuoteName(x.names[i]) +
                                                 " in the index but " + QuoteName(m->name) + " in its header"};
            if (!dump_) continue;
            *dump_ << "# module " << i << " " << QuoteName(m->name) << " at " << Hex(x.locations[i], 6) << ":";
            for (const std::string &p : x.groups[i]) *dump_ << " " << QuoteName(p);
            *dump_ << "\n";
        }
    }

    // The module whose first record (make information or header) or header is at the offset.
    const ModuleSummary *ModuleAt(uint64_t offset) const {
        auto it = moduleAt_.find(offset);
        return it == moduleAt_.end() ? nullptr : &summary_.modules[it->second];
    }

    void Print(const RawRecord &rec, const Layout *layout, const DecodedRecord &d) {
        if (!dump_) return;
        char label[24];
        std::snprintf(label, sizeof label, "%06llX: ", static_cast<unsigned long long>(rec.offset));
        std::string line = label;
        // A type without a layout is written as raw bytes, so the dump shows the record before
        // Handle() rejects it.
        if (!layout) {
            line += std::string(kRawRecordName) + " type=" + Hex(rec.type, 2) + " data=" +
                    HexBytes(std::string_view(reinterpret_cast<const char *>(rec.content.data()), rec.content.size()));
            *dump_ << line << "\n";
            return;
        }
        line += layout->name;
        AppendFieldText(line, layout->head, d.head);
        // The items of an extended relocation record are printed one by one (RelocItems).
        bool relocItems = omf2_ && rec.type == omf2::kRelocItems;
        if (!d.tail.empty() && !relocItems) line += " !tail=" + HexBytes(d.tail);
        *dump_ << line << "\n";
        for (const DecodedEntry &e : d.entries) {
            std::string entryLine = " ";
            if (e.variant) {
                entryLine += ' ';
                entryLine += e.variant->name;
            }
            AppendFieldText(entryLine, e.fields, e.values);
            *dump_ << entryLine << "\n";
        }
    }

    std::span<const uint8_t> file_;
    std::ostream *dump_;
    // Start of the next record to frame; while a record is handled, it is already the end of that
    // one.
    size_t pos_ = 0;
    bool anyRecord_ = false;
    bool recordsBeforeHeaderAreMake_ = true; // only make information read so far
    FileSummary summary_;
    std::optional<ModuleSummary> module_; // the module being read
    std::optional<uint64_t> moduleStart_; // make information waiting for its module header
    uint8_t translator_ = 0;
    // Indexed by id and rebuilt at each module header; true means defined so far.
    std::vector<bool> segments_, externals_;
    std::optional<size_t> lastContentSize_;         // data bytes of the record just before, if content
    bool omf2_ = false;                             // the module being read is in the extended format
    uint32_t segmentCount_ = 0, externalCount_ = 0; // extended: ids defined so far
    uint32_t userClassCount_ = 0;                   // extended: user classes defined so far
    uint32_t relocItemsBefore_ = 0;                 // extended: relocation items read so far
    LibraryIndex index_;
    // Stores indexes instead of pointers, as these stay valid when the vector of modules grows.
    std::unordered_map<uint64_t, size_t> moduleAt_; // module start and header offsets -> module
};

} // namespace

// Uses a fresh checker for each call, so no state passes between files. The dump may be null; if
// the check throws, the lines written up to then remain in the stream.
FileSummary CheckFile(std::span<const uint8_t> file, std::ostream *dump) {
    FileChecker checker(file, dump);
    return checker.Run();
}

} // namespace omf
