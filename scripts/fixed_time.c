/* A stopped clock for comparing two builds' outputs, loaded with LD_PRELOAD: time() and the
 * modification time fstat() gives are 2026-01-02 03:04:05 UTC (tamsk takes the object module's
 * own time from its open file). Built by scripts/compare-builds.sh and compare-driver-builds.sh. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <sys/stat.h>
#include <time.h>

enum { kFixedTime = 1767323045 };

time_t time(time_t *t) {
    if (t != NULL) *t = kFixedTime;
    return kFixedTime;
}
int fstat(int fd, struct stat *st) {
    static int (*real)(int, struct stat *);
    if (real == NULL) real = (int (*)(int, struct stat *))dlsym(RTLD_NEXT, "fstat");
    int r = real(fd, st);
    if (r == 0) st->st_mtime = kFixedTime;
    return r;
}
int fstat64(int fd, struct stat64 *st) {
    static int (*real)(int, struct stat64 *);
    if (real == NULL) real = (int (*)(int, struct stat64 *))dlsym(RTLD_NEXT, "fstat64");
    int r = real(fd, st);
    if (r == 0) st->st_mtime = kFixedTime;
    return r;
}
