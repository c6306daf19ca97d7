// The preprocessor pass: reads the C source and writes the expanded text (work file 1).
#pragma once

// Runs the whole pass; leaves the expanded text (or, under NOPREPROCESS, the source itself)
// rewound and installed as the parse pass's input.
void PreprocessPass();

// Set when the source-reader plug-in served the pass; the parse pass then writes no .I file
// and lists no include files.
extern bool ReaderPluginUsed;

// Every preprocessor state back to its start (for tests).
void ResetPreprocessor();
