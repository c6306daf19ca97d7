// Small OMF-51 modules as byte tables, for the linker's tests and fuzz seeds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace omfbytes {

using Bytes = std::vector<uint8_t>;

// A whole record: type, length (content + 1), content and the checksum that makes the sum 0.
inline Bytes Record(uint8_t type, const Bytes &content) {
    size_t length = content.size() + 1;
    Bytes r;
    r.reserve(content.size() + 4);
    r.push_back(type);
    r.push_back(static_cast<uint8_t>(length));
    r.push_back(static_cast<uint8_t>(length >> 8));
    r.insert(r.end(), content.begin(), content.end());
    uint8_t sum = 0;
    for (uint8_t b : r)
        sum = static_cast<uint8_t>(sum + b);
    r.push_back(static_cast<uint8_t>(-sum));
    return r;
}

inline Bytes Name(const std::string &name) {
    Bytes b;
    b.reserve(name.size() + 1);
    b.push_back(static_cast<uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Module header of the compiler (translator 0FEH) with memory model `model`.
inline Bytes Header(const std::string &module, uint8_t model = 1) {
    return Record(0x02, Cat({Name(module), {0xFE, model}}));
}
inline Bytes End(const std::string &module, uint8_t banks = 0x01) {
    return Record(0x04, Cat({Name(module), {0x00, 0x00, banks, 0x00}}));
}
// A wide segment-definition record with one relocatable CODE segment.
inline Bytes CodeSegment(const std::string &name) {
    return Record(0x0F, Cat({{0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00}, Name(name)}));
}
// A complete small module: header, one segment definition, content, end.
inline Bytes Module(const std::string &module) {
    return Cat({Header(module), CodeSegment("?PR?" + module), Record(0x07, {0x01, 0x00, 0x00, 0x00, 0x22}),
                End(module)});
}

inline std::string Text(const Bytes &b) {
    return std::string(b.begin(), b.end());
}

} // namespace omfbytes
