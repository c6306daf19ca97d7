// The program's embedded resources: the updater kit of type "RES_UPDATER" (the updater's language
// file 171, the compression library 106 and the updater program 170), whose files the build names
// in KIT_LANGUAGE_FILE, KIT_LIBRARY and KIT_PROGRAM.
#include "tkcore/updater_kit.h"

#include "core/update_check.h"

// Places a file's bytes in the read-only data between the symbols NAME_start and NAME_end.
#define EMBED_FILE(name, path)                                                                                         \
    asm(".section .rodata\n"                                                                                           \
        ".balign 16\n"                                                                                                 \
        ".global " #name "_start\n" #name "_start:\n"                                                                  \
        ".incbin \"" path "\"\n"                                                                                       \
        ".global " #name "_end\n" #name "_end:\n"                                                                      \
        ".previous\n")

EMBED_FILE(palmora_kit_language, KIT_LANGUAGE_FILE);
EMBED_FILE(palmora_kit_library, KIT_LIBRARY);
EMBED_FILE(palmora_kit_program, KIT_PROGRAM);

extern "C" const unsigned char palmora_kit_language_start[], palmora_kit_language_end[];
extern "C" const unsigned char palmora_kit_library_start[], palmora_kit_library_end[];
extern "C" const unsigned char palmora_kit_program_start[], palmora_kit_program_end[];

namespace touchtool {

static EmbeddedResource Resource(int id, const unsigned char *start, const unsigned char *end) {
    return {kUpdaterResourceType, id, start, static_cast<size_t>(end - start)};
}

ResourceList ProgramResources() {
    return {Resource(kUpdaterLanguageFileId, palmora_kit_language_start, palmora_kit_language_end),
            Resource(kUpdaterLibraryId, palmora_kit_library_start, palmora_kit_library_end),
            Resource(kUpdaterProgramId, palmora_kit_program_start, palmora_kit_program_end)};
}

} // namespace touchtool
