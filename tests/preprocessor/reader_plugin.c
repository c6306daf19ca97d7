/* A source-reader plug-in for the tests: reads the file from disk and turns the word DISK into
   PLUG, so that a test sees which reader delivered the lines. Built without RdrClose when
   INCOMPLETE is defined. */
#include <stdio.h>
#include <string.h>

void *RdrOpen(const char *path) { return fopen(path, "r"); }

int RdrLine(char *buffer, int size, void *handle) {
    if (!fgets(buffer, size, (FILE *)handle)) return 0;
    char *word = strstr(buffer, "DISK");
    if (word) memcpy(word, "PLUG", 4);
    return 1;
}

#ifndef INCOMPLETE
int RdrClose(void *handle) { return fclose((FILE *)handle); }
#endif
