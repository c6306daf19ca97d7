/* The host interface of the target driver RQ36Dll.so: every record a host (the IDE, Palmora,
 * rq36host) and the driver exchange, the codes and message numbers they use, and the exports.
 * Written for C (C11) and C++.
 *
 * Records without pointers keep their byte layout exactly. Records with pointers keep their field
 * order, with 8-byte pointers at 8-byte aligned offsets; every size and offset is pinned below.
 * Text fields are read only up to their size. */
#ifndef RQ36_HOST_ABI_H
#define RQ36_HOST_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define RQ36_ABI_ASSERT(condition, what) static_assert(condition, what)
extern "C" {
#else
#define RQ36_ABI_ASSERT(condition, what) _Static_assert(condition, what)
#endif

#if defined(RQ36_BUILDING_DRIVER)
#define RQ36_EXPORT __attribute__((visibility("default")))
#else
#define RQ36_EXPORT
#endif

/* ---- Results ---------------------------------------------------------------------------------- */

/* Results of the AG_ exports. */
#define RQ36_AG_OK 0u
#define RQ36_AG_BUSY 1u        /* a run in progress or the connection lost */
#define RQ36_AG_READ_FAILED 2u /* the error address names the failing byte */
#define RQ36_AG_INVALID 3u     /* an invalid code */
#define RQ36_AG_WRITE_FAILED 5u
/* Results of the tool exports. */
#define RQ36_TOOL_FAILED 0
#define RQ36_TOOL_DONE 1
/* What EnumLm351 code 2 and DllLm3Cap code 2 answer: the device family. */
#define RQ36_DEVICE_FAMILY_8051 8051u

/* ---- DllLm3Cap and EnumLm351 ------------------------------------------------------------------ */

#define RQ36_CAP_OPTIONS 1u         /* the IDE's options button (slot record) */
#define RQ36_CAP_IDE_BLOCK 2u       /* keep the IDE block, answer the family */
#define RQ36_CAP_IDE_BLOCK_ONE 100u /* as 2, answers 1 */
#define RQ36_CAP_PROJECT_LOOKUP 109u
#define RQ36_CAP_SETTINGS_SHEET 110u /* the settings sheet straight away (slot record) */
#define RQ36_CAP_TOOL_HOST 3841u     /* the host is the touch-key tool */
#define RQ36_ENUM_HAND_OVER 2u       /* project hand-over and initialisation */
#define RQ36_ENUM_TOOL_HOST 3841u

/* ---- AG_Init codes ---------------------------------------------------------------------------- */

#define RQ36_AG_GROUP_MASK 0xFF00u
#define RQ36_AG_ITEM_MASK 0x00FFu
#define RQ36_AG_INITFEATURES 0x0100u
#define RQ36_AG_GETFEATURE 0x0200u
#define RQ36_AG_INITITEM 0x0300u
#define RQ36_AG_EXECITEM 0x0400u
#define RQ36_AG_FEATURE_FIRST 1u
#define RQ36_AG_FEATURE_LAST 7u
/* Items of AG_INITITEM. */
#define RQ36_ITEM_MENU_TABLE 7u   /* vp: where to store the peripheral menu table's address */
#define RQ36_ITEM_UPDATE_VIEWS 8u /* vp: where to store the update function's address */
#define RQ36_ITEM_ACTIVE_WINDOW 9u
#define RQ36_ITEM_HOST_WINDOW 10u /* vp: an RQ36HostWindow, or null for none */
#define RQ36_ITEM_INSTANCE 11u
#define RQ36_ITEM_UNUSED_12 12u
#define RQ36_ITEM_UNUSED_13 13u
#define RQ36_ITEM_BREAK_LIST 14u /* vp: the host's RQ36Breakpoint ** list head */
#define RQ36_ITEM_PC_SLOT 15u    /* vp: a uint32_t that receives the program counter */
#define RQ36_ITEM_UNUSED_16 16u
#define RQ36_ITEM_MESSAGE 17u  /* vp: the host message number */
#define RQ36_ITEM_CALLBACK 18u /* vp: an RQ36HostCallback */
#define RQ36_ITEM_ERASE 19u
#define RQ36_ITEM_DOWNLOAD 20u
/* Items of AG_EXECITEM. */
#define RQ36_EXEC_UNINIT 12u
#define RQ36_EXEC_RESET 13u
/* The whole codes a host sends. */
#define RQ36_AG_UNINIT (RQ36_AG_EXECITEM | RQ36_EXEC_UNINIT)     /* 0x40C */
#define RQ36_AG_RESET (RQ36_AG_EXECITEM | RQ36_EXEC_RESET)       /* 0x40D */
#define RQ36_AG_ERASE (RQ36_AG_INITITEM | RQ36_ITEM_ERASE)       /* 0x313 */
#define RQ36_AG_DOWNLOAD (RQ36_AG_INITITEM | RQ36_ITEM_DOWNLOAD) /* 0x314 */

/* ---- Host callback codes and window messages --------------------------------------------------- */

#define RQ36_CB_PROGRESS 2u      /* RQ36Progress */
#define RQ36_CB_REGISTER_VIEW 3u /* RQ36RegisterView */
#define RQ36_CB_COMMAND 4u       /* a NUL-terminated command text */
#define RQ36_CB_SYMBOL 11u       /* RQ36SymbolQuery */
#define RQ36_CB_BANK_TABLE 12u   /* RQ36MemoryBank[RQ36_BANK_COUNT] */
#define RQ36_CB_SEGMENT 15u      /* null or the current RQ36Segment; answers the next one or null */

/* wparam of the messages to the host window (lparam in the comment). */
#define RQ36_MSG_SERIAL 3u          /* RQ36SerialRecord * */
#define RQ36_MSG_CONNECTION_LOST 5u /* 0, posted once */
#define RQ36_MSG_DOWNLOAD_TEXT 6u   /* a text while a download's erase and program steps run */
#define RQ36_MSG_TEXT 12u           /* any other text */
/* The message number Palmora registers (item 17). */
#define RQ36_TOOL_MESSAGE_NUMBER 0x414u
/* Texts the driver sends are formatted into buffers of this size. */
#define RQ36_TEXT_BUFFER_SIZE 2048u

/* Progress jobs (RQ36Progress.job). */
#define RQ36_PROGRESS_START 1
#define RQ36_PROGRESS_STOP 2
#define RQ36_PROGRESS_PERCENT 3
#define RQ36_PROGRESS_LOWER 0
#define RQ36_PROGRESS_UPPER 100

/* ---- Memory ----------------------------------------------------------------------------------- */

/* Host address: the space in the top byte, the bank in bits 16-23, the offset in the low 16 bits. */
#define RQ36_SPACE_SHIFT 24u
#define RQ36_SPACE_XDATA 0x01u
#define RQ36_SPACE_PDATA 0xFEu
#define RQ36_SPACE_DATA 0xF0u /* direct internal RAM below 0x80, SFRs from 0x80 */
#define RQ36_SPACE_IDATA 0xF3u
#define RQ36_SPACE_CODE 0xFFu /* the host's code space; any other top byte is code too */
#define RQ36_ADDRESS(space, offset) ((((uint32_t)(space)) << RQ36_SPACE_SHIFT) | ((uint32_t)(offset)))

/* The memory bank table: 256 code banks, 256 external-data banks, the SFRs, internal RAM. */
#define RQ36_BANK_COUNT 514u
#define RQ36_BANK_XDATA_FIRST 256u
#define RQ36_BANK_SFR 512u
#define RQ36_BANK_IDATA 513u
#define RQ36_BANK_WORDS 65540u /* bytes of a bank's data, words of its attributes */
/* Attribute word bits. */
#define RQ36_ATTR_VALID 0x8000u
#define RQ36_ATTR_ACCESS 0x0007u
#define RQ36_ATTR_EXEC_BREAK 0x0008u
#define RQ36_ATTR_HOST_4 0x0010u
#define RQ36_ATTR_DISABLED_BREAK 0x0040u
#define RQ36_ATTR_HOST_13 0x2000u
#define RQ36_ATTR_KEPT (RQ36_ATTR_VALID | RQ36_ATTR_HOST_13 | RQ36_ATTR_ACCESS) /* 0xA007 */

/* AG_MemAcc codes. */
#define RQ36_MEM_READ 1u
#define RQ36_MEM_WRITE 2u
#define RQ36_MEM_WROPC 3u
#define RQ36_MEM_RDOPC 4u
/* AG_MemAtt codes. */
#define RQ36_MEMATT_MAP 1u
#define RQ36_MEMATT_GET 2u
#define RQ36_MEMATT_SET 3u
/* A request of AG_MemAcc is cut into pieces of at most this many bytes. */
#define RQ36_MEM_PIECE 256u

/* ---- Registers -------------------------------------------------------------------------------- */

#define RQ36_REG_READ 1u  /* AG_AllReg and AG_RegAcc */
#define RQ36_REG_WRITE 2u /* AG_AllReg and AG_RegAcc */
#define RQ36_REGNUM_R7 7u
#define RQ36_REGNUM_ACC 20u
#define RQ36_REGNUM_DPTR 24u
#define RQ36_REGNUM_PC 0x500u
#define RQ36_REG_VIEW_KIND 2
#define RQ36_REG_VIEW_ROW_SIZE 65u
#define RQ36_REG_VIEW_NAME_SIZE 16u
#define RQ36_REG_VIEW_VALUE_SIZE 32u
#define RQ36_REG_GROUP_REGS 0
#define RQ36_REG_GROUP_SYS 1
/* GetRegisterValue flags: this range refreshes, this range does nothing, the rest formats. */
#define RQ36_REG_FLAGS_REFRESH_FIRST 0x80000000u
#define RQ36_REG_FLAGS_REFRESH_END 0x90000000u
#define RQ36_REG_FLAGS_IGNORE_FIRST 0x40000000u
#define RQ36_REG_FLAGS_IGNORE_END 0x50000000u

/* ---- Run control and breakpoints ---------------------------------------------------------------- */

#define RQ36_GO_STOP 1u
#define RQ36_GO_STEP 2u
#define RQ36_GO_UNTIL 3u
#define RQ36_GO_RUN 4u
#define RQ36_GO_NO_TARGET 0xFFFFFFFFu
/* RQ36Breakpoint.flags. */
#define RQ36_BP_KIND_MASK 0x0Fu
#define RQ36_BP_EXEC 0u
#define RQ36_BP_CONDITIONAL 1u
#define RQ36_BP_ACCESS 2u
#define RQ36_BP_ENABLED 0x10u
/* AG_BpInfo codes. */
#define RQ36_BPINFO_QUERY 1u
#define RQ36_BPINFO_DISABLE_ALL 5u
#define RQ36_BPINFO_KILL_ALL 6u
#define RQ36_BPINFO_QUERY_7 7u
#define RQ36_BPINFO_ENABLE 8u
#define RQ36_BPINFO_DISABLE 9u
#define RQ36_BPINFO_KILL 10u
#define RQ36_BPINFO_SET_ENABLED 11u
#define RQ36_BPINFO_QUERY_MASK 0x58u
#define RQ36_BPINFO_NO_ATTRIBUTE 0x80000000u
/* AG_BreakFunc codes. */
#define RQ36_BRK_SET 1u
#define RQ36_BRK_KILL 2u
#define RQ36_BRK_NOTHING 3u
#define RQ36_BRK_CHANGE 4u
#define RQ36_BRK_ACCEPT 5u
/* AG_Serial code. */
#define RQ36_SERIAL_OUTPUT 1u

/* ---- Target options ------------------------------------------------------------------------------ */

/* The host's option text "-S%d -B%d -O%d" and its defaults. */
#define RQ36_OPTIONS_FORMAT "-S%d -B%d -O%d"
#define RQ36_DEFAULT_PORT 1u
#define RQ36_DEFAULT_BAUD 115200u
#define RQ36_DEFAULT_FLAGS 0x700u
#define RQ36_OPT_CACHE_CODE 0x001u
#define RQ36_OPT_CACHE_MEMORY 0x002u
#define RQ36_OPT_CACHE_SFR 0x004u
#define RQ36_OPT_ERASE 0x100u
#define RQ36_OPT_PROGRAM 0x200u
#define RQ36_OPT_VERIFY 0x400u

typedef struct RQ36TargetOptions {
    uint32_t port;
    uint32_t baud;
    uint32_t flags;
} RQ36TargetOptions;

/* ---- Records ----------------------------------------------------------------------------------- */

/* The IDE block: the host's project record. Every byte the host does not fill reads as zero. */
#define RQ36_IDE_BLOCK_SIZE 0x1DE8u
#define RQ36_IDE_DRIVER_PATH_SIZE 260u
#define RQ36_IDE_OPTIONS_SIZE 1284u
#define RQ36_IDE_PROJECT_BASE_SIZE 516u
#define RQ36_IDE_SECOND_PATH_SIZE 1964u
#define RQ36_IDE_VENDOR_SIZE 64u
#define RQ36_IDE_DEVICE_SIZE 2520u
typedef struct RQ36IdeBlock {
    char reserved0[1040];
    char driverPath[RQ36_IDE_DRIVER_PATH_SIZE];        /* 1040 */
    char targetOptions[RQ36_IDE_OPTIONS_SIZE];         /* 1300: "-S%d -B%d -O%d", empty for defaults */
    char *projectPath;                                 /* 2584: the project file path (or folder) */
    char projectBase[RQ36_IDE_PROJECT_BASE_SIZE];      /* 2592: folder and name without extension */
    char secondProjectPath[RQ36_IDE_SECOND_PATH_SIZE]; /* 3108 */
    char vendor[RQ36_IDE_VENDOR_SIZE];                 /* 5072 */
    char device[RQ36_IDE_DEVICE_SIZE];                 /* 5136: the chip name */
} RQ36IdeBlock;

/* The record of DllLm3Cap codes 1 and 110: pointer slots; a null slot is an empty text. Palmora's
 * parameter block hands its texts through it. */
#define RQ36_CAP_SLOT_COUNT 8
#define RQ36_CAP_SLOT_TOOL_PATH 1
#define RQ36_CAP_SLOT_OPTIONS 5
#define RQ36_CAP_SLOT_PROJECT 6
/* The option text of code 1 is written back into its slot: a buffer of at least this size. */
#define RQ36_CAP_OPTIONS_MIN 512u
typedef struct RQ36CapabilityRecord {
    char *slot[RQ36_CAP_SLOT_COUNT];
} RQ36CapabilityRecord;

/* One image segment (callback code 15). */
typedef struct RQ36Segment {
    uint32_t start; /* the top byte 0 */
    uint32_t count; /* 0 ends the sequence */
    const uint8_t *bytes;
    uint32_t total; /* byte count of all segments, the percentage base */
    uint8_t reserved[68];
} RQ36Segment;

/* Progress (callback code 2). */
typedef struct RQ36Progress {
    int32_t job;
    int32_t percent;
    int32_t lower;
    int32_t upper;
    const char *text; /* the text of a start job */
} RQ36Progress;

/* The host window of item 10: the driver's messages reach the host through it. */
typedef struct RQ36HostWindow {
    void *context;
    intptr_t (*send)(void *context, uint32_t message, uintptr_t wparam, intptr_t lparam);
    int (*post)(void *context, uint32_t message, uintptr_t wparam, intptr_t lparam);
} RQ36HostWindow;

/* The host callback (item 18). */
typedef uintptr_t (*RQ36HostCallback)(uint32_t code, void *record);

/* Serial output (message wparam 3): the three trailing arguments of AG_Serial. */
typedef struct RQ36SerialRecord {
    uint32_t a;
    uint32_t b;
    uint32_t c;
} RQ36SerialRecord;

/* The address record of AG_MemAcc and AG_GoStep. */
typedef struct RQ36Address {
    uint32_t address;
    uint32_t errorAddress; /* written by the driver on a failure */
} RQ36Address;

/* The range record of AG_MemAtt; AG_GETMEMATT replaces the address by the attribute word's
 * address (null when the bank has no arrays). */
typedef struct RQ36MemRange {
    union {
        uint32_t address;
        uint16_t *attribute;
    } adr;
    uint32_t second; /* AG_MEMMAP sets it to 0 */
    uint32_t length;
} RQ36MemRange;

/* One entry of the memory bank table (callback code 12). */
typedef struct RQ36MemoryBank {
    uint8_t *data;        /* RQ36_BANK_WORDS bytes */
    uint16_t *attributes; /* RQ36_BANK_WORDS words */
} RQ36MemoryBank;

/* A value of AG_RegAcc: a byte (R0-R7, ACC), 16 bits (the data pointer), 32 bits (the PC). */
typedef union RQ36RegValue {
    uint8_t byte;
    uint16_t word;
    uint32_t address;
    uint64_t raw;
} RQ36RegValue;

#pragma pack(push, 1)
/* The register image (311 bytes). */
#define RQ36_REG51_SIZE 311u
typedef struct REG51 {
    uint8_t Rn[8];          /* 0: R0-R7 of the bank PSW selects */
    uint8_t reserved8[8];   /* 8 */
    uint32_t nPC;           /* 16: 0xFF in the top byte */
    uint8_t sp;             /* 20 */
    uint8_t psw;            /* 21 */
    uint8_t b;              /* 22 */
    uint8_t acc;            /* 23 */
    uint8_t dptr0[2];       /* 24: low, high */
    uint8_t dptr1[2];       /* 26 */
    uint8_t ports[4];       /* 28: P0-P3 */
    uint8_t reserved32[12]; /* 32 */
    uint8_t sts;            /* 44 */
    uint8_t auxc;           /* 45: data-pointer select (SFR 0xF8) */
    uint8_t sfr91[6];       /* 46: SFRs 0x91-0x96 */
    uint8_t sfr9A[3];       /* 52: SFRs 0x9A-0x9C */
    uint8_t sfr[256];       /* 55: the chip's listed SFRs by address */
} REG51;

/* One row of the register view (65 bytes). */
typedef struct RQ36RegViewRow {
    uint8_t one;                          /* 0: 1 */
    uint8_t group;                        /* 1: RQ36_REG_GROUP_* */
    uint8_t zero;                         /* 2 */
    uint16_t id;                          /* 3: the high byte names a child row's parent */
    char name[RQ36_REG_VIEW_NAME_SIZE];   /* 5 */
    uint8_t isPc;                         /* 21 */
    uint8_t real;                         /* 22: 0 for the row that closes a list of children */
    uint8_t changed;                      /* 23 */
    uint8_t redraw;                       /* 24 */
    char value[RQ36_REG_VIEW_VALUE_SIZE]; /* 25 */
    uint32_t lastValue;                   /* 57 */
    uint32_t zero2;                       /* 61 */
} RQ36RegViewRow;
#pragma pack(pop)

/* A group of the register view. */
typedef struct RQ36RegViewGroup {
    uint8_t zero;
    uint8_t one;
    const char *name;
} RQ36RegViewGroup;

/* The register view (callback code 3). */
typedef struct RQ36RegisterView {
    int32_t kind; /* RQ36_REG_VIEW_KIND */
    int32_t rowCount;
    RQ36RegViewGroup *groups;
    RQ36RegViewRow *rows;
    void (*value)(RQ36RegViewRow *row, uint32_t flags);
    int (*set)(RQ36RegViewRow *row, const RQ36RegValue *value);
} RQ36RegisterView;

/* The host's breakpoint record (the driver reads it and counts the pass count down). */
typedef struct RQ36Breakpoint {
    struct RQ36Breakpoint *next; /* 0: null ends the list */
    uint32_t flags;              /* 8: RQ36_BP_* */
    uint32_t address;            /* 12: a host address */
    uint8_t host16[24];          /* 16: the host's own fields */
    uint32_t passCount;          /* 40 */
    uint8_t host44[12];          /* 44 */
    const char *command;         /* 56: a command text for the host's command line, or null */
} RQ36Breakpoint;

/* The symbol query of the touch-key watch view (callback code 11, 276 bytes). */
#define RQ36_SYMBOL_QUERY_TAG 0x20Fu
#define RQ36_SYMBOL_NAME_SIZE 256u
typedef struct RQ36SymbolQuery {
    uint32_t tag;                     /* 0: RQ36_SYMBOL_QUERY_TAG */
    char name[RQ36_SYMBOL_NAME_SIZE]; /* 4 */
    uint32_t valueLow;                /* 260: the address */
    uint32_t valueHigh;               /* 264 */
    uint32_t unused;                  /* 268 */
    uint32_t found;                   /* 272: nonzero when the host found the symbol */
} RQ36SymbolQuery;

/* The peripheral menu table (item 7) and the views' descriptors. */
#define RQ36_MENU_VIEW 1
#define RQ36_MENU_END (-1)
typedef struct RQ36PeripheralView {
    uint32_t reserved0;
    void *window;    /* nonzero while the view is open */
    int32_t rect[4]; /* -1 while unset */
    void (*update)(void);
    void (*close)(struct RQ36PeripheralView *view);
} RQ36PeripheralView;
typedef struct RQ36MenuEntry {
    int32_t kind; /* RQ36_MENU_VIEW, RQ36_MENU_END ends the table */
    const char *caption;
    void (*open)(struct RQ36MenuEntry *entry); /* opens the view, or closes it when open */
    uint32_t zero[2];
    RQ36PeripheralView *view;
} RQ36MenuEntry;

/* The caller block of InitJorv's block form (1591 bytes). */
#define RQ36_INITJORV_BLOCK_SIZE 1591u
#define RQ36_INITJORV_PATH_SIZE 260u
typedef struct RQ36InitJorvBlock {
    char chipName[20];                            /* 0 */
    char projectBase[RQ36_INITJORV_PATH_SIZE];    /* 20 */
    char projectFolder[RQ36_INITJORV_PATH_SIZE];  /* 280 */
    char ideProjectFile[RQ36_INITJORV_PATH_SIZE]; /* 540 */
    char driverName[10];                          /* 800 */
    char outputFolder[RQ36_INITJORV_PATH_SIZE];   /* 810 */
    char hexBase[RQ36_INITJORV_PATH_SIZE];        /* 1070 */
    char driverPath[RQ36_INITJORV_PATH_SIZE];     /* 1330 */
    uint8_t flags;                                /* 1590: make package at unload, hex-age check */
} RQ36InitJorvBlock;

/* Caller buffers of the tool exports: the driver writes at most this many bytes, NUL included. */
#define RQ36_VERSION_TEXT_MIN 64u      /* GetDllVersion */
#define RQ36_NAME_TEXT_MIN 1024u       /* Load_JorvFile's name buffer */
#define RQ36_MESSAGE_TEXT_MIN 4096u    /* MakeJorv, GetParam */
#define RQ36_IMAGE_BUFFER_MIN 0x40000u /* Load_JorvFile's image: flash and information area */
#define RQ36_ROM_BUFFER_MIN 0x20000u   /* ReadROM: the largest flash */
#define RQ36_CONFIG_BLOCK_SIZE 8u      /* Load_Bin_File, SetParam: the configuration bytes */

/* GetChipList hands every chip name to this function. */
typedef void (*RQ36ChipListAppend)(void *context, const char *chipName);

/* ---- Exports ----------------------------------------------------------------------------------- */

RQ36_EXPORT uint32_t DllLm3Cap(uint32_t code, void *record);
RQ36_EXPORT uint32_t EnumLm351(void *ideBlock, uint32_t code);
RQ36_EXPORT uint32_t AG_Init(uint16_t code, void *vp);
RQ36_EXPORT uint32_t AG_MemAcc(uint16_t code, uint8_t *buffer, RQ36Address *address, uint32_t count);
RQ36_EXPORT uint32_t AG_MemAtt(uint16_t code, uint32_t attribute, RQ36MemRange *range);
RQ36_EXPORT uint32_t AG_AllReg(uint16_t code, void *vp);
RQ36_EXPORT uint32_t AG_RegAcc(uint16_t code, uint32_t reg, RQ36RegValue *value);
RQ36_EXPORT uint32_t AG_GoStep(uint16_t code, uint32_t steps, RQ36Address *address);
RQ36_EXPORT uint32_t AG_BpInfo(uint16_t code, uint32_t *address);
RQ36_EXPORT RQ36Breakpoint *AG_BreakFunc(uint16_t code, uint16_t ignored, RQ36Address *address, RQ36Breakpoint *record);
RQ36_EXPORT uint32_t AG_Serial(uint16_t code, uint32_t a, uint32_t b, uint32_t c);
RQ36_EXPORT uint32_t AG_HistFunc(uint32_t a, int32_t b, int32_t c, uint32_t d);

RQ36_EXPORT void GetDllVersion(char *text);
RQ36_EXPORT int InitJorv(RQ36InitJorvBlock *block);
RQ36_EXPORT int InitJorv_2(const char *chipName);
RQ36_EXPORT int InitJorv_3(const char *chipName, const char *driverFile);
RQ36_EXPORT int GetChipList(RQ36ChipListAppend append, void *context);
RQ36_EXPORT int DownloadHex(const char *hexPath, int erase);
RQ36_EXPORT int Load_Bin_File(const char *path, const uint8_t *config);
RQ36_EXPORT int Jorv2Bin(void);
RQ36_EXPORT int Load_Hex_File(const char *path);
RQ36_EXPORT int CheckJorvFileID(const char *path);
RQ36_EXPORT int Load_JorvFile(const char *path, uint8_t *image, char *name);
RQ36_EXPORT int Load_Jorv_Hex_File(const char *burnPath, const char *hexPath);
RQ36_EXPORT int MakeJorv(char *text);
RQ36_EXPORT int GenerateHexFile(const char *path, int fill);
RQ36_EXPORT int SetConfigWord(int mode, uint16_t word1, uint16_t word2);
RQ36_EXPORT int SetConfig(const char *option, const char *choice);
RQ36_EXPORT int CalAppChecksum(uint32_t length);
RQ36_EXPORT int ReadROM(uint8_t *buffer);

/* The types a host that loads the library looks the exports up as. */
typedef uint32_t (*RQ36DllLm3Cap)(uint32_t code, void *record);
typedef uint32_t (*RQ36EnumLm351)(void *ideBlock, uint32_t code);
typedef uint32_t (*RQ36AgInit)(uint16_t code, void *vp);
typedef uint32_t (*RQ36AgMemAcc)(uint16_t code, uint8_t *buffer, RQ36Address *address, uint32_t count);
typedef uint32_t (*RQ36AgMemAtt)(uint16_t code, uint32_t attribute, RQ36MemRange *range);
typedef uint32_t (*RQ36AgAllReg)(uint16_t code, void *vp);
typedef uint32_t (*RQ36AgRegAcc)(uint16_t code, uint32_t reg, RQ36RegValue *value);
typedef uint32_t (*RQ36AgGoStep)(uint16_t code, uint32_t steps, RQ36Address *address);
typedef uint32_t (*RQ36AgBpInfo)(uint16_t code, uint32_t *address);
typedef RQ36Breakpoint *(*RQ36AgBreakFunc)(uint16_t code, uint16_t ignored, RQ36Address *address,
                                           RQ36Breakpoint *record);
typedef uint32_t (*RQ36AgSerial)(uint16_t code, uint32_t a, uint32_t b, uint32_t c);
typedef void (*RQ36GetDllVersion)(char *text);
typedef int (*RQ36InitJorvBlockForm)(RQ36InitJorvBlock *block);
typedef int (*RQ36InitJorv2)(const char *chipName);
typedef int (*RQ36InitJorv3)(const char *chipName, const char *driverFile);
typedef int (*RQ36GetChipList)(RQ36ChipListAppend append, void *context);
typedef int (*RQ36ReadRom)(uint8_t *buffer);

#ifdef __cplusplus
}

/* The three exports under C++ names: InitJorv's signature form, SetParam and GetParam. */
RQ36_EXPORT int InitJorv(const char *chipName, const char *projectBase, const char *projectFolder,
                         const char *driverName, bool makePackage);
RQ36_EXPORT void SetParam(const uint8_t *config, bool noMessageBox);
RQ36_EXPORT void GetParam(int &checksum, char *text);
#endif

/* ---- Layout ------------------------------------------------------------------------------------ */

RQ36_ABI_ASSERT(sizeof(void *) == 8, "the host interface is laid out for 8-byte pointers");
RQ36_ABI_ASSERT(sizeof(RQ36TargetOptions) == 12, "target options");
RQ36_ABI_ASSERT(sizeof(RQ36IdeBlock) == RQ36_IDE_BLOCK_SIZE, "IDE block size");
RQ36_ABI_ASSERT(offsetof(RQ36IdeBlock, driverPath) == 1040, "IDE block driver path");
RQ36_ABI_ASSERT(offsetof(RQ36IdeBlock, targetOptions) == 1300, "IDE block option text");
RQ36_ABI_ASSERT(offsetof(RQ36IdeBlock, projectPath) == 2584, "IDE block project path pointer");
RQ36_ABI_ASSERT(offsetof(RQ36IdeBlock, projectBase) == 2592, "IDE block project base");
RQ36_ABI_ASSERT(offsetof(RQ36IdeBlock, secondProjectPath) == 3108, "IDE block second project path");
RQ36_ABI_ASSERT(offsetof(RQ36IdeBlock, vendor) == 5072, "IDE block vendor");
RQ36_ABI_ASSERT(offsetof(RQ36IdeBlock, device) == 5136, "IDE block device");
RQ36_ABI_ASSERT(sizeof(RQ36CapabilityRecord) == 64, "slot record size");
RQ36_ABI_ASSERT(offsetof(RQ36CapabilityRecord, slot) + RQ36_CAP_SLOT_TOOL_PATH * sizeof(char *) == 8,
                "slot record tool path (offset 4 with 4-byte slots)");
RQ36_ABI_ASSERT(RQ36_CAP_SLOT_OPTIONS * sizeof(char *) == 40, "slot record options (offset 20)");
RQ36_ABI_ASSERT(RQ36_CAP_SLOT_PROJECT * sizeof(char *) == 48, "slot record project (offset 24)");
RQ36_ABI_ASSERT(sizeof(RQ36Segment) == 88, "segment record size");
RQ36_ABI_ASSERT(offsetof(RQ36Segment, count) == 4, "segment count");
RQ36_ABI_ASSERT(offsetof(RQ36Segment, bytes) == 8, "segment bytes");
RQ36_ABI_ASSERT(offsetof(RQ36Segment, total) == 16, "segment total");
RQ36_ABI_ASSERT(sizeof(RQ36Progress) == 24, "progress record size");
RQ36_ABI_ASSERT(offsetof(RQ36Progress, upper) == 12, "progress upper bound");
RQ36_ABI_ASSERT(offsetof(RQ36Progress, text) == 16, "progress text");
RQ36_ABI_ASSERT(sizeof(RQ36HostWindow) == 24, "host window size");
RQ36_ABI_ASSERT(offsetof(RQ36HostWindow, send) == 8, "host window send");
RQ36_ABI_ASSERT(offsetof(RQ36HostWindow, post) == 16, "host window post");
RQ36_ABI_ASSERT(sizeof(RQ36SerialRecord) == 12, "serial record");
RQ36_ABI_ASSERT(sizeof(RQ36Address) == 8 && offsetof(RQ36Address, errorAddress) == 4, "address record");
RQ36_ABI_ASSERT(sizeof(RQ36MemRange) == 16 && offsetof(RQ36MemRange, second) == 8 &&
                    offsetof(RQ36MemRange, length) == 12,
                "range record");
RQ36_ABI_ASSERT(sizeof(RQ36MemoryBank) == 16 && offsetof(RQ36MemoryBank, attributes) == 8, "bank table entry");
RQ36_ABI_ASSERT(sizeof(RQ36RegValue) == 8, "register value");
RQ36_ABI_ASSERT(sizeof(REG51) == RQ36_REG51_SIZE, "REG51 size");
RQ36_ABI_ASSERT(offsetof(REG51, nPC) == 16, "REG51 nPC");
RQ36_ABI_ASSERT(offsetof(REG51, sp) == 20 && offsetof(REG51, psw) == 21 && offsetof(REG51, b) == 22 &&
                    offsetof(REG51, acc) == 23,
                "REG51 SP, PSW, B, ACC");
RQ36_ABI_ASSERT(offsetof(REG51, dptr0) == 24 && offsetof(REG51, dptr1) == 26, "REG51 data pointers");
RQ36_ABI_ASSERT(offsetof(REG51, ports) == 28, "REG51 ports");
RQ36_ABI_ASSERT(offsetof(REG51, sts) == 44 && offsetof(REG51, auxc) == 45, "REG51 status and select");
RQ36_ABI_ASSERT(offsetof(REG51, sfr91) == 46 && offsetof(REG51, sfr9A) == 52, "REG51 SFR 0x91, 0x9A");
RQ36_ABI_ASSERT(offsetof(REG51, sfr) == 55, "REG51 SFR table");
RQ36_ABI_ASSERT(sizeof(RQ36RegViewRow) == RQ36_REG_VIEW_ROW_SIZE, "register-view row size");
RQ36_ABI_ASSERT(offsetof(RQ36RegViewRow, id) == 3 && offsetof(RQ36RegViewRow, name) == 5, "row id and name");
RQ36_ABI_ASSERT(offsetof(RQ36RegViewRow, isPc) == 21 && offsetof(RQ36RegViewRow, real) == 22 &&
                    offsetof(RQ36RegViewRow, changed) == 23 && offsetof(RQ36RegViewRow, redraw) == 24,
                "row flags");
RQ36_ABI_ASSERT(offsetof(RQ36RegViewRow, value) == 25 && offsetof(RQ36RegViewRow, lastValue) == 57 &&
                    offsetof(RQ36RegViewRow, zero2) == 61,
                "row value");
RQ36_ABI_ASSERT(sizeof(RQ36RegViewGroup) == 16 && offsetof(RQ36RegViewGroup, name) == 8, "register-view group");
RQ36_ABI_ASSERT(sizeof(RQ36RegisterView) == 40, "register view size");
RQ36_ABI_ASSERT(offsetof(RQ36RegisterView, groups) == 8 && offsetof(RQ36RegisterView, rows) == 16 &&
                    offsetof(RQ36RegisterView, value) == 24 && offsetof(RQ36RegisterView, set) == 32,
                "register view fields");
RQ36_ABI_ASSERT(sizeof(RQ36Breakpoint) == 64, "breakpoint record size");
RQ36_ABI_ASSERT(offsetof(RQ36Breakpoint, flags) == 8 && offsetof(RQ36Breakpoint, address) == 12,
                "breakpoint flags and address");
RQ36_ABI_ASSERT(offsetof(RQ36Breakpoint, passCount) == 40, "breakpoint pass count");
RQ36_ABI_ASSERT(offsetof(RQ36Breakpoint, command) == 56, "breakpoint command text");
RQ36_ABI_ASSERT(sizeof(RQ36SymbolQuery) == 276, "symbol query size");
RQ36_ABI_ASSERT(offsetof(RQ36SymbolQuery, name) == 4 && offsetof(RQ36SymbolQuery, valueLow) == 260 &&
                    offsetof(RQ36SymbolQuery, found) == 272,
                "symbol query fields");
RQ36_ABI_ASSERT(sizeof(RQ36PeripheralView) == 48 && offsetof(RQ36PeripheralView, window) == 8 &&
                    offsetof(RQ36PeripheralView, rect) == 16 && offsetof(RQ36PeripheralView, update) == 32 &&
                    offsetof(RQ36PeripheralView, close) == 40,
                "peripheral view descriptor");
RQ36_ABI_ASSERT(sizeof(RQ36MenuEntry) == 40 && offsetof(RQ36MenuEntry, caption) == 8 &&
                    offsetof(RQ36MenuEntry, open) == 16 && offsetof(RQ36MenuEntry, zero) == 24 &&
                    offsetof(RQ36MenuEntry, view) == 32,
                "menu table entry");
RQ36_ABI_ASSERT(sizeof(RQ36InitJorvBlock) == RQ36_INITJORV_BLOCK_SIZE, "InitJorv block size");
RQ36_ABI_ASSERT(offsetof(RQ36InitJorvBlock, projectBase) == 20 && offsetof(RQ36InitJorvBlock, projectFolder) == 280 &&
                    offsetof(RQ36InitJorvBlock, ideProjectFile) == 540 &&
                    offsetof(RQ36InitJorvBlock, driverName) == 800 &&
                    offsetof(RQ36InitJorvBlock, outputFolder) == 810 && offsetof(RQ36InitJorvBlock, hexBase) == 1070 &&
                    offsetof(RQ36InitJorvBlock, driverPath) == 1330 && offsetof(RQ36InitJorvBlock, flags) == 1590,
                "InitJorv block fields");

#endif
