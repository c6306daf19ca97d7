// State and services shared by the parts of the preprocessor: the input stack and character
// reader, the expanded-text output, the message queue, the macro table, expansion and the
// directives. Nothing outside compiler/preprocessor uses this header.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/source_chars.h"

// ---------------------------------------------------------------------------------------------
// Limits and marker bytes.
// ---------------------------------------------------------------------------------------------
constexpr int kMaxFrames = 99;         // open files and expansions together
constexpr size_t kMaxNameLength = 256; // longer names are read and cut
constexpr int kMaxMacroParams = 50;
constexpr uint8_t kEmptyParamList = 255;   // parameter count of "name()"
constexpr size_t kExpansionLimit = 200000; // largest expansion or rescanned text
constexpr size_t kMaxFileNameLength = 289; // longest file name that fits the quoted file text
constexpr size_t kMaxDirectiveText = 256;  // #pragma operands and #error texts

constexpr unsigned char kNoExpandMark = 253;  // the next name of a rescanned text stays as is
constexpr unsigned char kStringizeMark = 254; // followed by a parameter number
constexpr unsigned char kParamMark = 255;     // followed by a parameter number

// Values of the current character besides 1..255.
constexpr int kFrameEnd = 0; // the top macro frame is exhausted (popped at the next read)
constexpr int kEndOfInput = -1;
constexpr int kNoChar = -2; // nothing pending: the last character was consumed

// ---------------------------------------------------------------------------------------------
// Macro table (directive names and macros share it).
// ---------------------------------------------------------------------------------------------
enum DirectiveId : uint8_t {
    DIR_DEFINE,
    DIR_IF,
    DIR_ELIF,
    DIR_ELSE,
    DIR_ENDIF,
    DIR_IFDEF,
    DIR_IFNDEF,
    DIR_INCLUDE,
    DIR_LINE,
    DIR_PRAGMA,
    DIR_UNDEF,
    DIR_ERROR,
    DIR_IDENT,
    DIR_WARNING,
    DIR_MESSAGE
};

enum PredefinedTag : uint8_t { PT_NONE = 0, PT_FIXED = 1, PT_LINE = 2, PT_FILE = 3 };

struct MacroRec {
    MacroRec *next;
    const char *name;
    const char *body;   // stored body: parameter references are kParamMark/kStringizeMark + k
    uint8_t paramCount; // 0 object-like, 1..50, kEmptyParamList for "()"
    uint8_t isDirective;
    uint8_t active; // expansions of this macro on the input stack
    uint8_t directiveId;
    uint8_t predefined; // PredefinedTag
    uint8_t objectLike;
    const char *params; // parameter names, each NUL-terminated
    uint64_t rawParams; // bit k-1: parameter k is stringized or pasted (not pre-expanded)
};

// Lookup of a directive name or of a macro name (never both kinds).
MacroRec *LookupMacro(const char *name, bool directive);
void InsertMacro(MacroRec *m);
void DefineTextMacro(const char *name, const char *body, uint8_t predefined);
// Unlinks a macro from the table (#undef).
void RemoveMacro(MacroRec *m);
// Builds the table: directive names, predefined macros, ZADERORE folders, DEFINE control macros.
void InitPreprocessor();
// Handles a #define line; the current character follows the word "define".
void DefineMacro();
// Sets the value of __MODEL__ ("0", "1" or "2").
void SetModelMacro(int model);
void ResetMacroTable();

// Cleared while the operand of an #if or #elif is expanded that will not be evaluated: the
// macro names met there are no references.
extern bool MacroRefsLive;
// Records a reference to a macro for the browse data (BROWSE control).
void RecordMacroRef(const std::string &name, uint32_t line, bool definition);

// ---------------------------------------------------------------------------------------------
// Input stack and character reader.
// ---------------------------------------------------------------------------------------------
struct InputFrame {
    const char *buf = ""; // text being read: a file's current line or an expansion text
    size_t pos = 0;
    std::string text;             // storage of a macro frame's text
    std::vector<char> lineBuffer; // storage of a file frame's current line
    const char *name = nullptr;   // file name as used to open the file (pool 3); none for macros
    std::string directory;        // folder of the file's full path, ending in '/'
    MacroRec *macro = nullptr;
    FILE *stream = nullptr;
    void *pluginHandle = nullptr;
    uint32_t lineNo = 0; // line counter of a file
    int unget = -3;      // character to deliver again when reading resumes here
    int fileBelow = 0;   // index of the next file frame below this one
    bool isMacro = false;
    bool exhausted = false;
};

constexpr int kNoUnget = -3;

extern InputFrame Frames[kMaxFrames + 2];
extern int FrameCount;
extern int FileTop;        // index of the innermost file frame (0 when none)
extern int Cur;            // the current character (after splicing and trigraphs)
extern int RescanBase;     // frame of the text being rescanned; reading never pops below it
extern bool Resync;        // a line mark is owed to the output
extern bool InLineComment; // a // comment is being skipped
extern bool InDefine;      // a #define line is being read
extern unsigned FilePops;  // file frames popped so far
extern std::string MainSourceName;

// The reader plug-in's entry points, used while PluginActive is set.
using RdrOpenFn = void *(*)(const char *path);
using RdrLineFn = int (*)(char *buffer, int size, void *handle);
using RdrCloseFn = int (*)(void *handle);
extern RdrOpenFn PluginOpen;
extern RdrLineFn PluginLine;
extern RdrCloseFn PluginClose;
extern bool PluginActive;

// Reads the next character into Cur (splicing lines and replacing trigraphs in files).
void Advance();
// The character that the next Advance delivers first, without reading it (raw, no splicing).
int PeekChar();
// Opens a file and pushes its frame; false on success, true when it failed (message queued).
bool OpenSourceFile(const std::string &path, bool writeMark);
// Pushes a frame reading `text`, saving the pending character, and reads its first character.
void PushMacroFrame(MacroRec *macro, std::string &&text);
void PopInputFrame();
// Pops the exhausted frame of a rescanned text and restores the character pending below it.
void EndRescanFrame();
// Line counter of the innermost file.
uint32_t CurrentLine();
// The current file's name in double quotes (line marks, __FILE__).
std::string CurrentFileText();
// Skips blanks, tabs, vertical tabs, form feeds and comments; true when anything was skipped.
bool SkipBlanksAndComments();
// Skips a comment whose introducing '/' has been read and whose second character is Cur.
void SkipComment();
void ResetInput();

inline bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Reads a name starting at Cur (at most 256 characters kept) into `name`.
void ReadName(std::string &name);

// ---------------------------------------------------------------------------------------------
// Output and messages.
// ---------------------------------------------------------------------------------------------
extern int LastOut; // last character written to the expanded text
void PutOutputChar(int c);
void PutOutputText(const char *text, size_t length);
void WriteLineMark(uint32_t line);
void FlushOutput();
// Resets the input stack and takes the output buffer; writes the queue and the buffer at the end.
void StartExpandedText();
void EndExpandedText();

enum Severity { SEV_ERROR = 0, SEV_WARNING = 1, SEV_MESSAGE = 100 };
// Formats one diagnostic line and queues it until the next line break of the output.
void QueuePreprocMessage(int number, int severity, const char *format, ...) __attribute__((format(printf, 3, 4)));
// Warning 323: a directive line goes on where it should end (or an #if form this dialect does not
// have, a conditional nested in another's operand without parentheses).
void ExtraCharacters();
void WriteMessageQueue();
// The diagnostic lines waiting in the queue (for tests).
const std::vector<std::string> &QueuedMessages();

// ---------------------------------------------------------------------------------------------
// Expansion.
// ---------------------------------------------------------------------------------------------
// A growable text that ends the run when it would pass kExpansionLimit.
class ExpansionBuffer {
  public:
    void Add(char c) {
        if (text_.size() >= kExpansionLimit) Overflow();
        text_.push_back(c);
    }
    void Add(const char *s, size_t n) {
        if (text_.size() + n > kExpansionLimit) Overflow();
        text_.append(s, n);
    }
    void Add(const std::string &s) { Add(s.data(), s.size()); }
    std::string &Text() { return text_; }
    // Ends the run: an expansion text passed kExpansionLimit.
    [[noreturn]] static void Overflow();

  private:
    std::string text_;
};

// The main loop over the source text: directives at line starts, text and macro calls.
void PreprocessText();

// Expands one use of a macro whose name has just been read (Cur follows the name, or is the
// '(' of a function-like call) and pushes the result. `mainText` tells whether the call is
// read by the main loop, which then restores the line count after a call that ran over
// several lines; `startLine` and `startPops` tell where the call began.
void ExpandMacroCall(MacroRec *m, bool mainText, uint32_t startLine, unsigned startPops);
// Macro-expands `text` (directive mode keeps the operand of "defined") into a new string.
std::string ExpandText(std::string &&text, bool directiveMode);
// Copies a string or character constant starting at Cur; false when a line break ended it
// (error 305 queued).
bool CopyQuoted(ExpansionBuffer *out);
// Copies a number starting at Cur (a digit, or a '.' before a digit).
void CopyNumber(ExpansionBuffer *out);

// ---------------------------------------------------------------------------------------------
// Directives and conditions.
// ---------------------------------------------------------------------------------------------
extern uint8_t SkipState;
// Handles a directive line; Cur follows the '#'.
void DirectiveLine();
// Warns about conditionals left open at the end of input.
void CheckConditionalsClosed();
void ResetConditionals();

// Evaluates an #if condition held in `text` (0 or 1); `stop` receives the offset where the
// expression ended. Errors queue 308 and give 0.
int EvalIfCondition(const std::string &text, size_t *stop);
// Evaluates the number of #line; -1 after an error.
long EvalLineNumber(const std::string &text, size_t *stop);

// Include folders from the ZADERORE variable.
extern std::vector<std::string> EnvIncludeDirs;
void ReadIncludeEnv();
// Include folders added by #pragma INCDIR (after those of the INCDIR control).
void AddPragmaIncludeDir(const std::string &folder);
// Replaces environment names between marker characters ($ % @ ~) by their values.
std::string SubstituteEnvNames(const std::string &text);
// Searches for an include file named `name`; true when found, with the path in `found`.
bool FindIncludeFile(const std::string &name, bool quoted, std::string &found);
