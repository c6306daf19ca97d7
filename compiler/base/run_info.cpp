/*
 * Gives the run's options, names and texts their storage and starting values.
 */
#include "base/run_info.h"

#include "base/records.h"
#include "tamsk_version.h"

OptionSettings Opt;
bool InFunctionBody = false;

// The longer name, TAMSKX COMPILER, is 15 characters and with its terminator fills the array
// exactly.
char ProductLine[16] = "TAMSK COMPILER";
const char *FileVersion = TAMSK_FILE_VERSION;
const char *LegalCopyright = TAMSK_COPYRIGHT;
char RunDate[13];
char RunTime[9];

std::string CompilerPath;
std::string DefaultIncludeDir;
std::string SourceName;
std::string ListingName;
std::string ObjectName;
std::string PreprintName;
std::string SrcName;
std::string ModuleName;
std::string InvocationRecord;
std::string InvocationArgs;

const char *UserClassNames[kUserClassCount];
