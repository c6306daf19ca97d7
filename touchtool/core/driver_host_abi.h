/* The records a host of the target driver RQ36Dll.so hands it and gets back, as the driver's host
 * interface lays them out for 64-bit pointers: the IDE block, the capability-110 slot record, the
 * image segment record, the progress record and the host window record, and the exports a host
 * calls. Written for C and C++. Stands in for the driver's own header of these records
 * (driver/include/rq36_host_abi.h) until that is part of the build. */
#ifndef TOUCHTOOL_DRIVER_HOST_ABI_H
#define TOUCHTOOL_DRIVER_HOST_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The host's project record: every byte the host does not fill reads as zero. */
#define RQ36_IDE_BLOCK_SIZE 0x1DE8
typedef struct RQ36IdeBlock {
    char reserved0[1040];
    char driverPath[260];         /* 1040 */
    char targetOptions[1284];     /* 1300: "-S%d -B%d -O%d", empty for the defaults */
    char *projectPath;            /* 2584: points to the project folder text */
    char projectBase[516];        /* 2592: folder and name without extension */
    char secondProjectPath[1964]; /* 3108 */
    char vendor[64];              /* 5072 */
    char device[2520];            /* 5136 */
} RQ36IdeBlock;

/* The record of DllLm3Cap codes 1 and 110: pointer slots (1 the host tool path, 5 the target
 * option text, 6 the project name); a null slot is an empty text. */
#define RQ36_CAP_SLOT_COUNT 8
#define RQ36_CAP_SLOT_TOOL_PATH 1
#define RQ36_CAP_SLOT_OPTIONS 5
#define RQ36_CAP_SLOT_PROJECT 6
typedef struct RQ36CapabilityRecord {
    char *slot[RQ36_CAP_SLOT_COUNT];
} RQ36CapabilityRecord;

/* One image segment (host callback code 15). */
typedef struct RQ36Segment {
    uint32_t start; /* the top byte 0 */
    uint32_t count; /* 0 ends the sequence */
    const uint8_t *bytes;
    uint32_t total; /* byte count of all segments, the percentage base */
    uint8_t reserved[68];
} RQ36Segment;

/* Progress (host callback code 2): job 1 start, 2 stop, 3 percent. */
typedef struct RQ36Progress {
    int32_t job;
    int32_t percent;
    int32_t lower;
    int32_t upper;
    const char *text;
} RQ36Progress;

/* The host window of AG_Init item 10: the driver's text lines (wparam 6 or 12, lparam the text),
 * serial output (3) and the connection-lost notice (5, posted) reach the host through it. */
typedef struct RQ36HostWindow {
    void *context;
    intptr_t (*send)(void *context, uint32_t message, uintptr_t wparam, intptr_t lparam);
    int (*post)(void *context, uint32_t message, uintptr_t wparam, intptr_t lparam);
} RQ36HostWindow;

typedef uintptr_t (*RQ36HostCallback)(uint32_t code, void *record);

typedef uint32_t (*RQ36DllLm3Cap)(uint32_t code, void *record);
typedef uint32_t (*RQ36EnumLm351)(void *ideBlock, uint32_t code);
typedef uint32_t (*RQ36AgInit)(uint16_t code, void *vp);
typedef int (*RQ36InitJorv2)(const char *chipName);
typedef int (*RQ36ReadRom)(uint8_t *buffer);

#ifdef __cplusplus
}
static_assert(sizeof(RQ36IdeBlock) == RQ36_IDE_BLOCK_SIZE, "IDE block size");
static_assert(offsetof(RQ36IdeBlock, driverPath) == 1040, "driver path");
static_assert(offsetof(RQ36IdeBlock, targetOptions) == 1300, "target options");
static_assert(offsetof(RQ36IdeBlock, projectPath) == 2584, "project path pointer");
static_assert(offsetof(RQ36IdeBlock, projectBase) == 2592, "project base");
static_assert(offsetof(RQ36IdeBlock, secondProjectPath) == 3108, "second project path");
static_assert(offsetof(RQ36IdeBlock, vendor) == 5072, "vendor");
static_assert(offsetof(RQ36IdeBlock, device) == 5136, "device");
static_assert(offsetof(RQ36Segment, bytes) == 8 && offsetof(RQ36Segment, total) == 16, "segment record");
static_assert(offsetof(RQ36Progress, text) == 16, "progress record");
#endif

#endif
