// The run's identity and names: the product line and version shown in the banner and listing
// headings, the time of the run, the option settings, and the file and module names that the
// invocation derives. Set by the driver, read by every pass.
#pragma once
#include <string>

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

// User class names (USERCLASS) by the memory class they rename: XDATA, XCONST, CODE, CONST, HDATA,
// HCONST, ECODE; null where none was given. Read by the extended object writer.
constexpr int kUserClassCount = 7;
extern const char *const UserClassKeys[kUserClassCount];
extern const char *UserClassNames[kUserClassCount];
