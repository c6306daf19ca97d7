// Ending a tool's run on a break (Ctrl-C), termination or hang-up signal, and the writes a signal
// handler may make: the compiler and the linker remove their work files and partial outputs and
// stop with their own text and exit code.
#pragma once

namespace platform {

// Runs `action` on SIGINT, SIGTERM or SIGHUP, with further breaks ignored from then on. It runs in
// the signal handler: only async-signal-safe work (WriteInSignal, unlink, _exit), and it ends the
// process.
void OnBreakSignals(void (*action)());

// Runs `handler` on the signal (sigaction, no flags, no signals blocked besides it).
void OnSignal(int signal, void (*handler)(int));

// Ignores the file-size limit's signal (SIGXFSZ): a write past the limit (a full disk, as far as
// the program can tell) then fails and is reported, its temporary file removed, instead of killing
// the program in the middle of it.
void KeepRunningPastFileSizeLimit();

// Ignores further breaks (SIGINT): the first thing a handler that ends the run does.
void IgnoreBreaks();

// Writes the text to standard output; safe in a signal handler.
void WriteInSignal(const char *text);

} // namespace platform
