// The parameter lists that function types share: no prototype (descriptor 32) and (void)
// (descriptor 192). The declarations make them (InitDeclarationTypes); the debug output tells
// them from a function's own parameters.
#pragma once

#include "base/records.h"

extern Symbol *NoProtoParams;
extern Symbol *VoidParams;
