// The invocation: the command line or '@' command file, output names and the module name.
#pragma once
#include <string>

#include "base/run_info.h"

constexpr size_t kInvocationSize = 8192;

extern char InvocationText[kInvocationSize];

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
