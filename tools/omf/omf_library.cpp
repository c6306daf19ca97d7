/*
 * Turns object files held in memory into one library image. Each input goes through the checker,
 * and its modules are collected as views of their bytes together with their names and publics; a
 * clash or an unsuitable input ends the build with a LibraryError. The layout is then fixed by
 * adding up sizes, so the header can carry the index position before the index exists. After the
 * header come the module bytes and three lists, all in the same module order, which is what ties
 * an index entry to its module.
 */
#include "omf_library.h"

#include <map>
#include <span>

#include "omf_check.h"
#include "omf_codec.h"
#include "omf_text.h"

namespace omf {
namespace {

// A list record being filled with entries; closed once its content passes the list limit, so a
// long list goes on in a further record of the same type and every record holds whole entries.
class ListRecordWriter {
  public:
    // The layout lookup is dereferenced at once, so the type must be one that FindLayout knows.
    ListRecordWriter(uint8_t type, std::string &out) : layout_(*FindLayout(type)), out_(out) {}
    // The last, partly filled record reaches the output only here, so a writer must go out of
    // scope before anything else is appended to the same string.
    ~ListRecordWriter() { Close(); }

    void Add(const Values &entry) {
        EncodeFields(layout_.entry, layout_.wide, entry, content_);
        // The test follows the encoding, so a record may pass the limit by part of its last entry
        // but never splits one.
        if (content_.size() > kContentLimit) Close();
    }

  private:
    void Close() {
        // A list without entries writes no record at all.
        if (!content_.empty()) out_ += FrameRecord(layout_.type, content_);
        content_.clear();
    }
    const Layout &layout_;
    std::string &out_;
    std::string content_;
};

Value Number(uint32_t n) { return Value{n, {}, false}; }
Value Text(const std::string &s) { return Value{0, s, false}; }

// Block and byte of a library position.
Values Position(uint64_t offset) {
    // The block number comes first, then the byte within the block: an offset of three blocks plus
    // 5 bytes gives 3 and 5.
    return {Number(uint32_t(offset / kLibraryBlockSize)), Number(uint32_t(offset % kLibraryBlockSize))};
}

// The last byte of block 65535, the highest position a 16-bit block number can reach.
constexpr uint64_t kMaxPosition = uint64_t(UINT16_MAX) * kLibraryBlockSize + kLibraryBlockSize - 1;
constexpr size_t kMaxModules = UINT16_MAX; // the header's u16 module count

struct LibraryModule {
    // A view into the caller's LibraryInput, which must stay alive and unchanged until the library
    // has been assembled.
    std::span<const uint8_t> bytes;
    std::string name;
    std::vector<std::string> publics;
};

std::vector<LibraryModule> CollectModules(const std::vector<LibraryInput> &inputs) {
    std::vector<LibraryModule> modules;
    std::map<std::string, std::string> moduleFiles;  // module name -> file
    std::map<std::string, std::string> publicOwners; // public name -> module
    for (const LibraryInput &in : inputs) {
        FileSummary summary;
        try {
            summary = CheckFile(in.bytes, nullptr);
        } catch (const FormatError &e) {
            char offset[32];
            std::snprintf(offset, sizeof offset, "offset 0x%06llX", static_cast<unsigned long long>(e.offset));
            throw LibraryError{in.fileName + ": " + offset + ": " + e.message};
        }
        if (summary.library) throw LibraryError{in.fileName + ": a library, not an object module"};
        for (const ModuleSummary &m : summary.modules) {
            if (m.translator == kTranslatorLinker)
                throw LibraryError{in.fileName + ": module " + QuoteName(m.name) +
                                   " is an absolute module, not a relocatable one"};
            // emplace leaves an existing entry alone, so on a repeat the iterator still gives the
            // file that brought the name first. The publics below rely on the same behaviour to
            // name the first owner.
            auto [it, added] = moduleFiles.emplace(m.name, in.fileName);
            if (!added)
                throw LibraryError{in.fileName + ": module " + QuoteName(m.name) + " is already in the library (from " +
                                   it->second + ")"};
            for (const std::string &p : m.publics) {
                auto [owner, fresh] = publicOwners.emplace(p, m.name);
                if (!fresh)
                    throw LibraryError{in.fileName + ": public " + QuoteName(p) + " of module " + QuoteName(m.name) +
                                       " is already defined by module " + QuoteName(owner->second)};
            }
            std::span<const uint8_t> bytes(in.bytes);
            modules.push_back({bytes.subspan(m.start, m.end - m.start), m.name, m.publics});
        }
    }
    if (modules.size() > kMaxModules) throw LibraryError{"more than 65535 modules"};
    return modules;
}

// The library header record: module count and index position (its size does not depend on them).
std::string HeaderRecord(size_t moduleCount, uint64_t indexOffset) {
    Values values = {Number(uint32_t(moduleCount))};
    for (const Value &v : Position(indexOffset)) values.push_back(v);
    values.push_back(Text("")); // no further header content
    std::string content;
    EncodeFields(FindLayout(kLibHeader)->head, false, values, content);
    return FrameRecord(kLibHeader, content);
}

} // namespace

std::string BuildLibrary(const std::vector<LibraryInput> &inputs) {
    std::vector<LibraryModule> modules = CollectModules(inputs);
    // Position 0 is a placeholder used only to measure the header; the real index position is
    // known after the module sizes are added.
    uint64_t offset = HeaderRecord(modules.size(), 0).size();
    std::vector<uint64_t> locations;
    for (const LibraryModule &m : modules) {
        locations.push_back(offset);
        offset += m.bytes.size();
    }
    // The index starts after the last module, so its offset is the largest one stored, and this
    // one test covers the module locations too.
    if (offset > kMaxPosition) throw LibraryError{"the modules do not fit the library's 16-bit block numbers"};

    std::string out = HeaderRecord(modules.size(), offset);
    for (const LibraryModule &m : modules) out.append(m.bytes.begin(), m.bytes.end());
    {
        // The braces around each writer end its life, and so flush its records, before the next
        // list begins.
        ListRecordWriter locationRecords(kLibModuleLocations, out);
        for (uint64_t l : locations) locationRecords.Add(Position(l));
    }
    {
        ListRecordWriter nameRecords(kLibModuleNames, out);
        for (const LibraryModule &m : modules) nameRecords.Add({Text(m.name)});
    }
    {
        ListRecordWriter dictionary(kLibDictionary, out);
        for (const LibraryModule &m : modules) {
            for (const std::string &p : m.publics) dictionary.Add({Text(p)});
            // A module without publics still adds this entry, so the nth group belongs to the nth
            // module.
            dictionary.Add({Text("")}); // ends the module's group
        }
    }
    return out;
}

} // namespace omf
