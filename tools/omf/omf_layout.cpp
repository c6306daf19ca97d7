/*
 * Describes the content of the records of two object formats as constant tables, which the codec
 * walks instead of having code for each record. Field lists feed variants and layouts, and the
 * lookups hand out pointers into these tables, or null when nothing matches. A lookup by type is
 * tied to one format, since FindLayout and FindOmf2Layout use different tables, while a lookup by
 * name searches both. The order of fields in a list is their order in the bytes, so moving, adding
 * or resizing one changes what is read and written.
 */
#include "omf_layout.h"

#include <array>

namespace omf {
namespace {

using K = FieldKind;
using S = Show;
using R = Role;

// Value names, indexed by value.
constexpr std::string_view kMemoryTypes[] = {"CODE", "XDATA", "DATA", "IDATA", "BIT"};
// The position in the list is the value, so inserting a name would rename those after it: for
// `reloc`, 3 is INPAGE.
constexpr std::string_view kRelocationTypes[] = {"ABS", "UNIT", "BITADDRESSABLE", "INPAGE", "INBLOCK"};
// Runs from 0 (LOW) to 10 (NEGSIX). kX2FixupFields also has a `fix` field but gives it no names.
constexpr std::string_view kFixupTypes[] = {"LOW", "BYTE",    "REL",     "HIGH", "WORD",  "INBLOCK",
                                            "BIT", "CONVBIT", "RELWORD", "SIX",  "NEGSIX"};
// 0 is SEGMENT here but ABS in kX2ReferenceKinds, and 1 is PART here but SEGMENT there, so the two
// lists cannot be merged.
constexpr std::string_view kReferenceKinds[] = {"SEGMENT", "PART", "EXTERNAL"};
// Each end value is its begin value plus 3: BEGBLK is 1 and ENDBLK is 4.
constexpr std::string_view kBlockTypes[] = {"BEGMOD", "BEGBLK", "BEGFUN", "ENDMOD", "ENDBLK", "ENDFUN"};
constexpr std::string_view kDebugKinds[] = {"LOCALS", "PUBLICS", "SEGMENTS", "LINES"};
constexpr std::string_view kMakeFileKinds[] = {"OBJECT", "SOURCE", "INCLUDE", "COMMAND", "INPUT"};

// The name comes first, so `trn` and `model` have no fixed position: after the name "AB" they are
// at 3 and 4.
constexpr Field kModuleHeaderFields[] = {{"name", K::Name}, {"trn", K::U8}, {"model", K::U8}};
constexpr Field kModuleEndFields[] = {
    {"name", K::Name}, {"rsv", K::U16}, {"banks", K::U8}, {"zero", K::U8, S::Hex, R::MustBeZero}};
// An Id takes one byte, or two when the layout is wide, so one list serves both SEGDEFS and
// SEGDEFS.W. With a name of n characters an entry takes 9 + n bytes, or 10 + n when wide.
constexpr Field kSegmentDefFields[] = {{"id", K::Id, S::Dec, R::SegmentDef},
                                       {"type", K::U8},
                                       {"reloc", K::U8, S::Hex, R::None, kRelocationTypes},
                                       {"info", K::U8},
                                       {"base", K::U16},
                                       {"size", K::U16},
                                       {"name", K::Name}};
// An entry takes 6 + n bytes for a name of n characters, or 7 + n when wide; nothing but the
// name's length byte tells where the next entry starts.
constexpr Field kPublicDefFields[] = {{"seg", K::Id, S::Dec, R::SegmentRef},
                                      {"mtype", K::U8, S::Hex, R::None, kMemoryTypes},
                                      {"off", K::U16},
                                      {"zero", K::U8, S::Hex, R::MustBeZero},
                                      {"name", K::Name}};
constexpr Field kExternalDefFields[] = {{"block", K::U8},
                                        {"id", K::Id, S::Dec, R::ExternalDef},
                                        {"mtype", K::U8, S::Hex, R::None, kMemoryTypes},
                                        {"zero", K::U8, S::Hex, R::MustBeZero},
                                        {"name", K::Name}};
// `data` has no length of its own; it is what the record leaves after `seg` and `off`. Content of
// 10 bytes holds 7 bytes of data, or 6 in the wide record.
constexpr Field kContentFields[] = {{"seg", K::Id, S::Dec, R::SegmentRef}, {"off", K::U16}, {"data", K::Bytes}};
// Entries have a fixed size of 7 bytes, or 8 when wide, so the content must be a multiple of it.
// With 15 narrow bytes two entries are read and the third fails on `loc` at position 14.
constexpr Field kFixupFields[] = {{"loc", K::U16, S::Hex, R::FixupLocation},
                                  {"fix", K::U8, S::Dec, R::FixupType, kFixupTypes},
                                  {"ref", K::U8, S::Dec, R::ReferenceKind, kReferenceKinds},
                                  {"id", K::Id, S::Dec, R::ReferenceId},
                                  {"off", K::U16}};
constexpr Field kScopeFields[] = {{"block", K::U8, S::Hex, R::None, kBlockTypes}, {"name", K::Name}};
// This byte is the first head value, from which EntryFields picks the line fields or the symbol
// fields for the whole rest of the record.
constexpr Field kDebugHeadFields[] = {{"kind", K::U8, S::Hex, R::None, kDebugKinds}};
constexpr Field kDebugSymbolFields[] = {{"seg", K::Id, S::Dec, R::SegmentRef},
                                        {"mtype", K::U8, S::Hex, R::None, kMemoryTypes},
                                        {"off", K::U16},
                                        {"zero", K::U8, S::Hex, R::MustBeZero},
                                        {"name", K::Name}};
// Differs from kDebugSymbolFields in having `tidx` where that list has a zero byte. The index
// takes one byte or three, so the name does not start at a fixed distance into the entry.
constexpr Field kExtDebugSymbolFields[] = {{"seg", K::Id, S::Dec, R::SegmentRef},
                                           {"mtype", K::U8, S::Hex, R::None, kMemoryTypes},
                                           {"off", K::U16},
                                           {"tidx", K::TypeIndex, S::Dec},
                                           {"name", K::Name}};
// An entry takes 5 bytes, or 6 when wide. The line comes after the offset, the reverse of
// kX2LineFields.
constexpr Field kDebugLineFields[] = {{"seg", K::Id, S::Dec, R::SegmentRef}, {"off", K::U16}, {"line", K::U16, S::Dec}};
constexpr Field kSourceNameFields[] = {{"rsv", K::U8}, {"rsv2", K::U16}, {"name", K::Name}};
// The record is a head of 10 bytes, or 11 when wide. Bytes beyond it do not form entries but end
// up in the decoded tail.
constexpr Field kTaskFields[] = {{"seg", K::Id, S::Dec, R::SegmentRef},
                                 {"entry", K::U16},
                                 {"task", K::U8, S::Dec},
                                 {"prio", K::U8, S::Dec},
                                 {"bank", K::U8, S::Dec},
                                 {"rsv", K::U32}};
// After these 10 bytes names follow as entries up to the end of the content; none of the numbers
// here limits them while decoding.
constexpr Field kBrowseHeaderFields[] = {
    {"ver", K::U16}, {"rsv", K::U16, S::Dec}, {"nodes", K::U32, S::Dec}, {"spaces", K::U16, S::Dec}};
// Shared by LIBNAMES, LIBDICT, LIBXNAMES, BRHDR and X2RELNAMES, so a change here reaches all five.
// An empty name still takes its length byte and so counts as an entry.
constexpr Field kNameEntryFields[] = {{"name", K::Name}};
constexpr Field kBrowseFileFields[] = {{"time", K::U32}, {"flag", K::U16, S::Dec}, {"name", K::Name}};
constexpr Field kBrowseNameFields[] = {{"nodes", K::U32, S::Dec}, {"name", K::Name}};
constexpr Field kBrowseNodeFields[] = {
    {"key1", K::U16}, {"key2", K::U16}, {"key3", K::U16}, {"mark", K::U16, S::Dec}, {"recs", K::U32, S::Dec}};
// The decoder does not compare `count` with the 16-byte entries that follow; it reads to the end
// of the content.
constexpr Field kBrowseRefsHeadFields[] = {{"count", K::U32, S::Dec}};
constexpr Field kBrowseRefFields[] = {
    {"kind", K::U16, S::Dec}, {"file", K::U16, S::Dec}, {"pos", K::U32}, {"value", K::U32}, {"node", K::U32}};
// The one list with a Text field, whose length takes one byte, or a marker and two more. The file
// entries start wherever the text ends.
constexpr Field kMakeHeadFields[] = {{"marker", K::U8}, {"text", K::Text}};
constexpr Field kMakeFileFields[] = {
    {"kind", K::U8, S::Dec, R::None, kMakeFileKinds}, {"flags", K::U8}, {"time", K::U32}, {"name", K::Name}};
// The same keys as kX2RegisterMaskFields but with a 16-bit mask, so an entry takes 4 + n bytes
// here and 6 + n there.
constexpr Field kRegisterMaskFields[] = {{"kind", K::U8, S::Dec}, {"mask", K::U16}, {"name", K::Name}};
// Everything past the first 6 bytes goes to `extra`, which may be empty.
constexpr Field kLibHeaderFields[] = {
    {"modules", K::U16, S::Dec}, {"block", K::U16}, {"byte", K::U16}, {"extra", K::Bytes}};
constexpr Field kLibLocationFields[] = {{"block", K::U16}, {"byte", K::U16}};
// The head is 24 bytes, the last 8 being the reserved field, and each bank after it takes 6, so
// two banks make 36 bytes of content.
constexpr Field kBankConfigHeadFields[] = {
    {"mode", K::U8},           {"nbanks", K::U8, S::Dec},  {"mask", K::U8},           {"curbank", K::U8},
    {"xport", K::U16},         {"areastart", K::U16},      {"areaend", K::U16},       {"table", K::U16},
    {"count", K::U16, S::Dec}, {"entsize", K::U8, S::Dec}, {"factor", K::U8, S::Dec}, {"zero", K::Reserved8}};
constexpr Field kBankConfigBankFields[] = {
    {"used", K::U8, S::Dec}, {"switch", K::U8}, {"routine", K::U16}, {"start", K::U16}};

// Type descriptors. A member list is followed by its members, an array head by its dimensions and
// then its element type.
constexpr Field kMemberListFields[] = {{"count", K::U16, S::Dec}};
constexpr Field kMemberFields[] = {{"off", K::U16}, {"tidx", K::TypeIndex, S::Dec}, {"name", K::Name}};
// `dims` has to stay the first field, because DecodeVariants takes the number of announced entries
// from there.
constexpr Field kArrayFields[] = {{"dims", K::U8, S::Dec}};
constexpr Field kDimensionFields[] = {{"count", K::U16, S::Dec}};
constexpr Field kElementFields[] = {{"tidx", K::TypeIndex, S::Dec}};
constexpr Field kFunctionFields[] = {{"ret", K::TypeIndex, S::Dec}, {"params", K::TypeIndex, S::Dec}};
constexpr Field kTagFields[] = {{"tidx", K::TypeIndex, S::Dec}, {"name", K::Name}};
// `members` and `tag` are both type indexes of one or three bytes; kX2StructFields holds the tag
// as a name instead.
constexpr Field kStructFields[] = {{"size", K::U16}, {"members", K::TypeIndex, S::Dec}, {"tag", K::TypeIndex, S::Dec}};
// Three bytes, where kX2BitFieldFields has a 16-bit `base` in place of the first one.
constexpr Field kBitFieldFields[] = {{"b15_12", K::U8}, {"b11_5", K::U8}, {"b4_0", K::U8}};
constexpr Field kPointerFields[] = {
    {"kind", K::U8, S::Dec}, {"size", K::U8, S::Dec}, {"space", K::U8, S::Dec}, {"target", K::U8, S::Dec},
    {"attr", K::U8},         {"rsv", K::U8},          {"rsv2", K::U8},          {"tidx", K::TypeIndex, S::Dec}};

// Has no code byte, so it is read only after a MEMBERS entry has announced it.
constexpr Variant kMember{"MEMBER", std::nullopt, kMemberFields};
constexpr Variant kDimension{"DIM", std::nullopt, kDimensionFields};
constexpr Variant kElement{"ELEMENT", std::nullopt, kElementFields};
// A `count` of 3 makes the next three entries members, with no code bytes between them; with 0 the
// next byte is a new code.
constexpr Variant kMemberList{"MEMBERS", TD_MEMBER_LIST, kMemberListFields, &kMember};
// With dimensions of 10 and 5 the bytes are TD_ARRAY, 02, 0A 00, 05 00 and then the element's type
// index. The element is read even when `dims` is 0.
constexpr Variant kArray{"ARRAY", TD_ARRAY, kArrayFields, &kDimension, &kElement};
constexpr Variant kFunction{"FUNCTION", TD_FUNCTION, kFunctionFields};
constexpr Variant kTag{"TAG", TD_TAG, kTagFields};
constexpr Variant kStruct{"STRUCT", TD_STRUCT, kStructFields};
constexpr Variant kBitField{"BITFIELD", TD_BIT_FIELD, kBitFieldFields};
constexpr Variant kPointer{"POINTER", TD_POINTER, kPointerFields};
// Kinds without a code are listed too: decoding cannot match them by code, but FindVariant has to
// find them by name.
constexpr const Variant *kTypeDescriptors[] = {&kMemberList, &kMember, &kArray,  &kDimension, &kElement,
                                               &kFunction,   &kTag,    &kStruct, &kBitField,  &kPointer};

// The columns are type, name, wide ids, head, repeated entry, line entry and variants. A wide
// record has its own type and row but shares the field lists of its narrow one. Types must be
// unique, since a later row would replace an earlier one in the table by type, and names must be
// unique across both layout tables, since FindLayout returns the first match.
constexpr Layout kLayouts[] = {
    {kModuleHeader, "MODHDR", false, kModuleHeaderFields, {}, {}, {}},
    {kModuleEnd, "MODEND", false, kModuleEndFields, {}, {}, {}},
    {kContent, "CONTENT", false, kContentFields, {}, {}, {}},
    {kContentWide, "CONTENT.W", true, kContentFields, {}, {}, {}},
    {kFixups, "FIXUPS", false, {}, kFixupFields, {}, {}},
    {kFixupsWide, "FIXUPS.W", true, {}, kFixupFields, {}, {}},
    {kSegmentDefs, "SEGDEFS", false, {}, kSegmentDefFields, {}, {}},
    {kSegmentDefsWide, "SEGDEFS.W", true, {}, kSegmentDefFields, {}, {}},
    {kScope, "SCOPE", false, kScopeFields, {}, {}, {}},
    {kDebugItems, "DEBUG", false, kDebugHeadFields, kDebugSymbolFields, kDebugLineFields, {}},
    {kDebugItemsWide, "DEBUG.W", true, kDebugHeadFields, kDebugSymbolFields, kDebugLineFields, {}},
    {kPublicDefs, "PUBDEFS", false, {}, kPublicDefFields, {}, {}},
    {kPublicDefsWide, "PUBDEFS.W", true, {}, kPublicDefFields, {}, {}},
    {kExternalDefs, "EXTDEFS", false, {}, kExternalDefFields, {}, {}},
    {kExternalDefsWide, "EXTDEFS.W", true, {}, kExternalDefFields, {}, {}},
    {kTypeDefs, "TYPES", false, {}, {}, {}, kTypeDescriptors},
    {kExtDebugItems, "XDEBUG", false, kDebugHeadFields, kExtDebugSymbolFields, kDebugLineFields, {}},
    {kExtDebugItemsWide, "XDEBUG.W", true, kDebugHeadFields, kExtDebugSymbolFields, kDebugLineFields, {}},
    {kSourceName, "SRCNAME", false, kSourceNameFields, {}, {}, {}},
    {kLibModuleLocations, "LIBLOC", false, {}, kLibLocationFields, {}, {}},
    {kLibModuleNames, "LIBNAMES", false, {}, kNameEntryFields, {}, {}},
    {kLibDictionary, "LIBDICT", false, {}, kNameEntryFields, {}, {}},
    {kLibHeader, "LIBHDR", false, kLibHeaderFields, {}, {}, {}},
    {kBankConfig, "BANKCFG", false, kBankConfigHeadFields, kBankConfigBankFields, {}, {}},
    {kTask, "TASK", false, kTaskFields, {}, {}, {}},
    {kTaskWide, "TASK.W", true, kTaskFields, {}, {}, {}},
    {kBrowseHeader, "BRHDR", false, kBrowseHeaderFields, kNameEntryFields, {}, {}},
    {kBrowseFile, "BRFILE", false, kBrowseFileFields, {}, {}, {}},
    {kBrowseName, "BRNAME", false, kBrowseNameFields, {}, {}, {}},
    {kBrowseNode, "BRNODE", false, kBrowseNodeFields, {}, {}, {}},
    {kBrowseRefs, "BRREFS", false, kBrowseRefsHeadFields, kBrowseRefFields, {}, {}},
    {kMakeInfo, "AMAKE", false, kMakeHeadFields, kMakeFileFields, {}, {}},
    {kRegisterMasks, "REGMASKS", false, {}, kRegisterMaskFields, {}, {}},
    {kLibExtModuleNames, "LIBXNAMES", false, {}, kNameEntryFields, {}, {}},
};

// The extended format (OMF2). Each 32-bit offset, address or size follows its flag byte.
constexpr Field kX2ModuleNameFields[] = {{"name", K::Name}};
// Seven single bytes, so each field has a fixed position.
constexpr Field kX2ModuleInfoFields[] = {
    {"model", K::U8, S::Dec}, {"rsv", K::U8, S::Hex, R::MustBeZero},  {"target", K::U8},
    {"float", K::U8, S::Dec}, {"rsv2", K::U8, S::Hex, R::MustBeZero}, {"banks", K::U8},
    {"one", K::U8, S::Dec}};
// Two names stand before `time`, so its position depends on both: with one character in each it is
// at 7.
constexpr Field kX2SourceFileFields[] = {{"file", K::U16, S::Dec},
                                         {"rsv", K::U8, S::Hex, R::MustBeZero},
                                         {"folder", K::Name},
                                         {"name", K::Name},
                                         {"time", K::U32}};
constexpr Field kX2TranslatorFields[] = {{"rsv", K::U8, S::Hex, R::MustBeZero}, {"name", K::Name}};
constexpr Field kX2UserClassFields[] = {{"class", K::U16}, {"name", K::Name}};
// `bbit` goes with `base` and `sbit` with `size`, so each pair must stay together. The fixed part
// takes 14 bytes, and the name's length byte is at position 14.
constexpr Field kX2SegmentDefFields[] = {{"attr", K::U8},
                                         {"align", K::U8, S::Dec},
                                         {"bbit", K::U8, S::Dec, R::BitFlag},
                                         {"base", K::U32},
                                         {"sbit", K::U8, S::Dec, R::BitFlag},
                                         {"size", K::U32},
                                         {"class", K::U16},
                                         {"name", K::Name}};
// `count` comes after the name and does not limit the segment indexes that follow; those are read
// to the end of the content, two bytes each.
constexpr Field kX2OverlayHeadFields[] = {{"seg", K::U16, S::Dec, R::SegmentRef},
                                          {"obit", K::U8, S::Dec, R::BitFlag},
                                          {"zero", K::U32, S::Hex, R::MustBeZero},
                                          {"sbit", K::U8, S::Dec, R::BitFlag},
                                          {"size", K::U32},
                                          {"name", K::Name},
                                          {"count", K::U16, S::Dec}};
constexpr Field kX2SegmentIndexFields[] = {{"seg", K::U16, S::Dec, R::SegmentRef}};
// `tidx` is a plain 16-bit number here, low byte first and without an escape: 300 is 2C 01, where
// the TypeIndex kind writes the escape, 01, 2C.
constexpr Field kX2ExternalFields[] = {{"class", K::U16}, {"tidx", K::U16, S::Dec}, {"name", K::Name}};
// Used by both X2PUBDEFS and X2SYMBOLS, so a change affects both records. An entry takes 12 + n
// bytes for a name of n characters.
constexpr Field kX2PublicFields[] = {{"seg", K::U16, S::Dec, R::SegmentRef},
                                     {"bit", K::U8, S::Dec, R::BitFlag},
                                     {"off", K::U32},
                                     {"class", K::U16},
                                     {"tidx", K::U16, S::Dec},
                                     {"name", K::Name}};
// Has the same widths as kX2PublicFields, but a zero stands in the place of `seg` and `kind` in
// that of `class`, so these entries refer to no segment.
constexpr Field kX2SfrSymbolFields[] = {{"zero", K::U16, S::Hex, R::MustBeZero},
                                        {"bit", K::U8, S::Dec, R::BitFlag},
                                        {"addr", K::U32},
                                        {"kind", K::U16, S::Dec},
                                        {"tidx", K::U16, S::Dec},
                                        {"name", K::Name}};
// A head of 14 bytes without entries. All three reserved fields carry the MustBeZero role, which
// kTaskFields does not give to its `rsv`.
constexpr Field kX2TaskFields[] = {{"seg", K::U16, S::Dec, R::SegmentRef},
                                   {"rsv", K::U8, S::Hex, R::MustBeZero},
                                   {"rsv2", K::U32, S::Hex, R::MustBeZero},
                                   {"task", K::U8, S::Dec},
                                   {"prio", K::U8, S::Dec},
                                   {"bank", K::U8, S::Dec},
                                   {"rsv3", K::U32, S::Hex, R::MustBeZero}};
constexpr Field kX2ScopeBeginFields[] = {{"obj", K::U16, S::Dec},
                                         {"tidx", K::U16, S::Dec},
                                         {"seg", K::U16, S::Dec, R::SegmentRef},
                                         {"bit", K::U8, S::Dec, R::BitFlag},
                                         {"off", K::U32},
                                         {"name", K::Name}};
// These five bytes hold no name, segment or object number, so which scope they end has to follow
// from the order of the records.
constexpr Field kX2ScopeEndFields[] = {{"bit", K::U8, S::Dec, R::BitFlag}, {"end", K::U32}};
// The first 10 bytes are fixed and the rest is `data`, so content of 12 bytes holds 2 bytes of
// data.
constexpr Field kX2ContentFields[] = {{"obj", K::U16, S::Dec},
                                      {"seg", K::U16, S::Dec, R::SegmentRef},
                                      {"rsv", K::U8, S::Hex, R::MustBeZero},
                                      {"bit", K::U8, S::Dec, R::BitFlag},
                                      {"off", K::U32},
                                      {"data", K::Bytes}};
constexpr std::string_view kX2ReferenceKinds[] = {"ABS", "SEGMENT", "EXTERNAL"};
// An entry takes 12 bytes. `id` is a U16 and not an Id, so its width does not depend on the
// layout's wide flag.
constexpr Field kX2FixupFields[] = {{"loc", K::U16, S::Hex, R::FixupLocation},
                                    {"fix", K::U8, S::Dec, R::FixupType},
                                    {"ref", K::U8, S::Dec, R::ReferenceKind, kX2ReferenceKinds},
                                    {"id", K::U16, S::Dec, R::ReferenceId},
                                    {"flags", K::U8},
                                    {"bit", K::U8, S::Dec, R::BitFlag},
                                    {"value", K::U32}};
// The whole record is this head of 12 bytes; its layout has no entries.
constexpr Field kX2RelocHeadFields[] = {{"before", K::U32, S::Dec},
                                        {"obj", K::U16, S::Dec},
                                        {"seg", K::U16, S::Dec, R::SegmentRef},
                                        {"rsv", K::U16, S::Hex, R::MustBeZero},
                                        {"rsv2", K::U16, S::Hex, R::MustBeZero}};
constexpr Field kX2LineHeadFields[] = {{"file", K::U16, S::Dec}, {"seg", K::U16, S::Dec, R::SegmentRef}};
// Entries of 7 bytes follow the 4-byte head, which gives the file and the segment once for all
// lines of the record.
constexpr Field kX2LineFields[] = {{"line", K::U16, S::Dec}, {"bit", K::U8, S::Dec, R::BitFlag}, {"off", K::U32}};
constexpr Field kX2RegisterMaskFields[] = {{"kind", K::U8, S::Dec}, {"mask", K::U32}, {"name", K::Name}};
constexpr Field kX2ModuleEndFields[] = {{"zero", K::U8, S::Hex, R::MustBeZero}};

// Type descriptors of the extended format, one per record; a list's indexes follow its count.
constexpr Field kX2MemberFields[] = {{"bit", K::U8, S::Dec, R::BitFlag},
                                     {"off", K::U32},
                                     {"class", K::U16},
                                     {"tidx", K::U16, S::Dec},
                                     {"name", K::Name}};
// DecodeVariants masks this number with kListCountMask before using it as a count but stores it
// whole, so bits outside the mask survive decoding and encoding.
constexpr Field kX2ListFields[] = {{"count", K::U16}};
constexpr Field kX2IndexFields[] = {{"tidx", K::U16, S::Dec}};
constexpr Field kX2PointerFields[] = {
    {"bits", K::U8, S::Dec}, {"rsv", K::U8, S::Hex, R::MustBeZero},   {"rsv2", K::U16, S::Hex, R::MustBeZero},
    {"class", K::U16},       {"rsv3", K::U16, S::Hex, R::MustBeZero}, {"tidx", K::U16, S::Dec}};
// The element type is part of this head, so no separate element entry follows the dimensions as it
// does for kArray.
constexpr Field kX2ArrayFields[] = {
    {"dims", K::U8, S::Dec}, {"rsv", K::U8, S::Hex, R::MustBeZero}, {"tidx", K::U16, S::Dec}};
constexpr Field kX2DimensionFields[] = {{"count", K::U32}};
// A fixed 22 bytes after the code byte. Each flag byte is followed by a 32-bit zero and one more
// zero comes before `five`, which puts `ret` at 18 and `params` at 20.
constexpr Field kX2FunctionFields[] = {{"rsv", K::U8, S::Hex, R::MustBeZero},
                                       {"attr", K::U8},
                                       {"bit", K::U8, S::Dec, R::BitFlag},
                                       {"zero", K::U32, S::Hex, R::MustBeZero},
                                       {"bit2", K::U8, S::Dec, R::BitFlag},
                                       {"zero2", K::U32, S::Hex, R::MustBeZero},
                                       {"zero3", K::U32, S::Hex, R::MustBeZero},
                                       {"five", K::U16, S::Dec},
                                       {"ret", K::U16, S::Dec},
                                       {"params", K::U16, S::Dec}};
constexpr Field kX2StructFields[] = {
    {"kind", K::U8, S::Dec}, {"size", K::U32}, {"members", K::U16, S::Dec}, {"tag", K::Name}};
constexpr Field kX2BitFieldFields[] = {{"base", K::U16, S::Dec}, {"b11_5", K::U8}, {"b4_0", K::U8}};

// Unlike kMember this kind has a code and starts an entry of its own; what a list announces is
// kX2Index.
constexpr Variant kX2Member{"MEMBER", omf2::TD_MEMBER, kX2MemberFields};
constexpr Variant kX2Index{"INDEX", std::nullopt, kX2IndexFields};
// The null fills the `after` slot to reach the mask behind it: nothing follows the last index.
constexpr Variant kX2List{"LIST", omf2::TD_LIST, kX2ListFields, &kX2Index, nullptr, omf2::kListCountMask};
constexpr Variant kX2Pointer{"POINTER", omf2::TD_POINTER, kX2PointerFields};
constexpr Variant kX2Dimension{"DIM", std::nullopt, kX2DimensionFields};
// With `dims` 2, two 32-bit counts follow, 8 bytes in all, and the next byte would be a new code.
constexpr Variant kX2Array{"ARRAY", omf2::TD_ARRAY, kX2ArrayFields, &kX2Dimension};
constexpr Variant kX2Function{"FUNCTION", omf2::TD_FUNCTION, kX2FunctionFields};
constexpr Variant kX2Struct{"STRUCT", omf2::TD_STRUCT, kX2StructFields};
constexpr Variant kX2BitField{"BITFIELD", omf2::TD_BIT_FIELD, kX2BitFieldFields};
constexpr const Variant *kX2TypeDescriptors[] = {&kX2Member, &kX2List,     &kX2Index,  &kX2Pointer, &kX2Dimension,
                                                 &kX2Array,  &kX2Function, &kX2Struct, &kX2BitField};

// Only the layouts of the records the two formats share are taken from kLayouts.
constexpr Layout kOmf2Layouts[] = {
    {omf2::kTask, "X2TASK", false, kX2TaskFields, {}, {}, {}},
    {omf2::kRelocNames, "X2RELNAMES", false, {}, kNameEntryFields, {}, {}},
    {omf2::kRegisterMasks, "X2REGMASKS", false, {}, kX2RegisterMaskFields, {}, {}},
    {omf2::kRelocItems, "X2RELOCS", false, kX2RelocHeadFields, {}, {}, {}},
    {omf2::kTranslator, "X2TRANSLATOR", false, kX2TranslatorFields, {}, {}, {}},
    {omf2::kUserClass, "X2USERCLASS", false, kX2UserClassFields, {}, {}, {}},
    {omf2::kSegmentDef, "X2SEGDEF", false, kX2SegmentDefFields, {}, {}, {}},
    {omf2::kOverlayGroup, "X2OVLGROUP", false, kX2OverlayHeadFields, kX2SegmentIndexFields, {}, {}},
    {omf2::kPublicDefs, "X2PUBDEFS", false, {}, kX2PublicFields, {}, {}},
    {omf2::kExternalDefs, "X2EXTDEFS", false, {}, kX2ExternalFields, {}, {}},
    {omf2::kDebugSymbols, "X2SYMBOLS", false, {}, kX2PublicFields, {}, {}},
    {omf2::kScopeBegin, "X2SCOPE", false, kX2ScopeBeginFields, {}, {}, {}},
    {omf2::kScopeEnd, "X2SCOPEEND", false, kX2ScopeEndFields, {}, {}, {}},
    {omf2::kLineNumbers, "X2LINES", false, kX2LineHeadFields, kX2LineFields, {}, {}},
    {omf2::kContent, "X2CONTENT", false, kX2ContentFields, {}, {}, {}},
    {omf2::kFixups, "X2FIXUPS", false, {}, kX2FixupFields, {}, {}},
    {omf2::kTypeDef, "X2TYPE", false, {}, {}, {}, kX2TypeDescriptors},
    {omf2::kSourceFile, "X2SRCFILE", false, kX2SourceFileFields, {}, {}, {}},
    {omf2::kModuleName, "X2MODNAME", false, kX2ModuleNameFields, {}, {}, {}},
    {omf2::kModuleEnd, "X2MODEND", false, kX2ModuleEndFields, {}, {}, {}},
    {omf2::kModuleInfo, "X2MODINFO", false, kX2ModuleInfoFields, {}, {}, {}},
    {omf2::kSfrSymbols, "X2SFRSYMS", false, {}, kX2SfrSymbolFields, {}, {}},
};

// Layout by record type, filled once from kLayouts.
const std::array<const Layout *, 256> &LayoutsByType() {
    // Built on the first call, which the language makes safe between threads. Types without a row
    // stay null, so the lookups report them as unknown.
    static const std::array<const Layout *, 256> table = [] {
        std::array<const Layout *, 256> t{};
        for (const Layout &l : kLayouts) t[l.type] = &l;
        return t;
    }();
    return table;
}

} // namespace

// One type byte and then all remaining bytes, so content of any shape fits without a Layout.
constexpr Field kRawRecord[] = {{"type", FieldKind::U8}, {"data", FieldKind::Bytes}};
const Fields kRawRecordFields = kRawRecord;

// The 8-bit parameter keeps the index within the 256 slots; the result is null for a type that
// kLayouts does not have.
const Layout *FindLayout(uint8_t type) { return LayoutsByType()[type]; }

const Layout *FindOmf2Layout(uint8_t type) {
    static const std::array<const Layout *, 256> table = [] {
        std::array<const Layout *, 256> t{};
        // The shared rows go in first, so a row of kOmf2Layouts with the same type would win.
        // Other types of kLayouts are null here unless kOmf2Layouts has a row for them.
        for (uint8_t shared : {kMakeInfo, kBrowseHeader, kBrowseFile, kBrowseName, kBrowseNode, kBrowseRefs})
            t[shared] = LayoutsByType()[shared];
        for (const Layout &l : kOmf2Layouts) t[l.type] = &l;
        return t;
    }();
    return table[type];
}

// Needs no format from the caller, because the X2 prefix keeps the names of the second table apart
// from those of the first. The match is exact, including case.
const Layout *FindLayout(std::string_view name) {
    for (const Layout &l : kLayouts)
        if (l.name == name) return &l;
    for (const Layout &l : kOmf2Layouts)
        if (l.name == name) return &l;
    return nullptr;
}

// Finds kinds with and without a code byte; a layout that has no variants gives null for each
// name.
const Variant *FindVariant(const Layout &layout, std::string_view name) {
    for (const Variant *v : layout.variants)
        if (v->name == name) return v;
    return nullptr;
}

Fields EntryFields(const Layout &layout, uint32_t firstHeadValue) {
    // The line entry is tested first because the first head value is a kind only in the debug
    // records: in BRREFS it is a count, which could match by chance. Bits outside kDebugKindMask
    // do not affect the choice.
    if (!layout.lineEntry.empty() && (firstHeadValue & kDebugKindMask) == DK_LINE_NUMBERS) return layout.lineEntry;
    return layout.entry;
}

} // namespace omf
