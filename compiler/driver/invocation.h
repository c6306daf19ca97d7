// The invocation: the command line or '@' command file, output names and the module name.
#pragma once
#include <string>

constexpr size_t kInvocationSize = 8192;

extern char InvocationText[kInvocationSize];
extern std::string CompilerPath;         // the compiler's own file
extern std::string DefaultIncludeDir;    // "inc" beside the compiler's folder
extern std::string SourceName;
extern std::string ListingName;          // .LST
extern std::string ObjectName;           // .OBJ
extern std::string PreprintName;         // .I
extern std::string SrcName;              // .SRC
extern std::string ModuleName;
extern std::string InvocationRecord;     // normalised control text of the invocation
extern std::string InvocationArgs;       // the part after the source name (make record)

// Builds the invocation text from the arguments; reads an '@' command file (exit 4 when missing).
void BuildInvocation(int argc, char **argv);
// Replaces the arguments part of the invocation text by the file's content.
void ReadCommandFile(const char *path);
// Output and module names, the invocation's controls and the model-dependent defaults.
void ProcessInvocation();

// Module name derived from a source name: base name, upper-cased, without extension, other
// characters than letters, digits, '_' and '?' replaced by '_', at most 41 characters.
std::string DeriveModuleName(const std::string &source);
// The source name with its extension replaced by (or extended with) `ext`.
std::string ReplaceExtension(const std::string &source, const char *ext);
// "inc" in place of the last folder of the compiler's own folder.
std::string DeriveIncludeDir(const std::string &compilerPath);
