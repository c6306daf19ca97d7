// The run's identity and names: the product line and version shown in the banner and listing
// headings, the time of the run, the option settings, and the file and module names that the
// invocation derives. Set by the driver, read by every pass.
#pragma once
#include <iterator>
#include <string>

#include "omf2_format.h"

extern char ProductLine[16]; // "TAMSK COMPILER" or "TAMSKX COMPILER"
extern const char *FileVersion;
extern const char *LegalCopyright;
extern char RunDate[13]; // %m/%d/%Y
extern char RunTime[9];  // hh:mm:ss

extern std::string CompilerPath;      // the compiler's own file
extern std::string DefaultIncludeDir; // "inc" beside the compiler's folder
extern std::string SourceName;
extern std::string ListingName;  // .LST
extern std::string ObjectName;   // .OBJ
extern std::string PreprintName; // .I
extern std::string SrcName;      // .SRC
extern std::string ModuleName;
extern std::string InvocationRecord; // normalised control text of the invocation
extern std::string InvocationArgs;   // the part after the source name (make record)

// User class names (USERCLASS) by the memory class they rename, in the order of the extended
// format's renamed classes (omf2::kRenamedClasses: XDATA, XCONST, CODE, CONST, HDATA, HCONST,
// ECODE, also the control's keywords); null where none was given. Read by the extended object writer.
constexpr int kUserClassCount = static_cast<int>(std::size(omf2::kRenamedClasses));
extern const char *UserClassNames[kUserClassCount];
