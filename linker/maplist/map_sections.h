// The map listing's sections before pass 2: memory model and input modules, the link map of the
// DATA, XDATA and CODE spaces with gaps and overlaps, unresolved externals, ignored segments and
// symbols; and the run's summary at its end. The target driver reads these texts: they are fixed.
#pragma once

// Memory model and input modules; no module included at all is fatal error 217.
void PrintInputModules();
void PrintLinkMap();
void PrintUnresolvedExternals();
void PrintIgnoredNames();
// "Program Size: ..." and the completion line, also on the console.
void PrintRunSummary();
