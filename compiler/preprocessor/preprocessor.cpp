#include "preprocessor.h"

// The preprocessor is not built yet: the expanded-text work file stays empty.
void PreprocessPass() {}
