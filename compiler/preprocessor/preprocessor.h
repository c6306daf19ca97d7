// The preprocessor pass: reads the C source and writes the expanded text (work file 1).
#pragma once

void PreprocessPass();
