// Calls of the compiler into its assembly and object-output stage, in the order the back-end
// driver makes them. On the OMF-51 path the module writer (omf51_writer.h) writes the object
// module's records and omf51_debug.h its debug information; SizeCode51 and EmitCode51 size and
// emit the functions' code; src_writer.h writes the SRC file instead; omf2_writer.cpp writes the
// extended format's module, SizeCodeOmf2 and EmitCodeOmf2 size and emit its code.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "objout/omf51_writer.h"

// The object module being written, made by the back-end driver and handed to the calls below:
// the module header's model flags (omf51::kModelFloat once any code needs floating point), the
// register banks its code uses (bit n: bank n; SizeCode51 collects them from the encoder) and
// whether its code is encoded as relocation items (OBJECTADVANCED: the code listing shows no
// code bytes), and the place its content stream writes at.
struct ObjectModule51 {
    uint8_t modelFlags = 0;
    uint8_t bankMask = 0;
    bool advancedEncoding = false;
    ContentPlace51 content;
};

// Extended (OMF2) path.
void SizeCodeOmf2(ObjectModule51 &module);
void OpenObjectOmf2(const ObjectModule51 &module);
void EmitConstSegsOmf2(ContentPlace51 &content);
void EmitCodeOmf2(ObjectModule51 &module);
void EndObjectOmf2(const ContentPlace51 &content);
// The segment id of an interrupt's vector segment that OpenObjectOmf2 defined (0: none).
uint16_t VectorSegmentOmf2(int interrupt);
// The segment id of a function's system-vector segment, and of a PSOC vector table row's (0: none).
uint16_t SystemVectorSegmentOmf2(const Symbol *function);
uint16_t PsocSegmentOmf2(int row);
// A real-time kernel task function's task record (nothing for any other function); the content
// record restarts after it.
void WriteTaskRecordOmf2(const ContentPlace51 &content, const Symbol *function, uint16_t segment);
// A function's debug records (DEBUG): its scope begin (the code-object number, the function's type,
// the segment, the offset and the function's name; a block of the function has no symbol and no
// name) and end (the offset of its last byte), and its line numbers, each item a line of a source
// file at a code offset; a new record starts when the file changes.
void WriteScopeBeginOmf2(const ContentPlace51 &content, const Symbol *function, const char *name, uint16_t codeObject,
                         uint16_t segment, uint32_t offset);
void WriteScopeEndOmf2(const ContentPlace51 &content, uint32_t endOffset);
void AddLineItemOmf2(uint16_t file, uint16_t segment, uint16_t line, uint32_t offset);
void FlushLineItemsOmf2();
// The number of the compiled source file in the source-file records.
uint16_t PrimarySourceFileOmf2();

// OMF-51 path.
void SizeCode51(ObjectModule51 &module);
void OpenObject51(ObjectModule51 &module);
void WriteModuleDefs51(const ContentPlace51 &content);
void EmitConstSegs51(ContentPlace51 &content);
void WriteDebugPublics51(const ContentPlace51 &content);
void WriteDebugSymbols51(const ContentPlace51 &content, Symbol *listHead);
// The module's first debug item: the built-in "_ICE_DUMMY_", a module-level static at address 0
// of no segment, without a type.
void WriteIceDummy51(const ContentPlace51 &content);
void EmitCode51(ObjectModule51 &module);
void EndObject51(ObjectModule51 &module);

// Assembler source (SRC control); the model flags are those the object module's header would
// carry (omf51::kModelFloat).
void WriteSrcFile(uint8_t modelFlags);
