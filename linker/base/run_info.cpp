/*
 * Defines the global invocation state that the other phases share.
 */
#include "base/run_info.h"

ScannerState Scan;
std::string ProgramName;
std::string ArgumentText;
std::string CommandFileName;
uint8_t BankFlags[kBankIndexCount];
std::string DefaultLibraryFolder;
