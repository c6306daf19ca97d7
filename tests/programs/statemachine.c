/* A state machine as users write it: a command interpreter fed one character at a time, with its
 * state in an enumeration switched on per character. Commands: a letter (S set, A add, M multiply,
 * N negate, P print) followed by an optional signed decimal number and ';'. The interpreter keeps
 * a long accumulator and counts the errors of malformed commands (a number of more than nine
 * digits among them), after which it skips to ';'. */
#include "prog.h"

enum state { IDLE, AFTER_COMMAND, IN_NUMBER, SKIP_TO_END };

static enum state state;
static char command;
static bit negative;
static long number;
static long accumulator;
static unsigned char errors;
static unsigned char digits;

static void execute(void)
{
    if (negative)
        number = -number;
    switch (command) {
    case 'S': accumulator = number; break;
    case 'A': accumulator += number; break;
    case 'M': accumulator *= number; break;
    case 'N': accumulator = -accumulator; break;
    case 'P':
        out_str("accumulator ");
        out_long(accumulator);
        out_newline();
        break;
    }
}

static void feed(char ch)
{
    switch (state) {
    case IDLE:
        if (ch == ' ')
            break;
        if (ch == 'S' || ch == 'A' || ch == 'M' || ch == 'N' || ch == 'P') {
            command = ch;
            negative = 0;
            number = 0;
            digits = 0;
            state = AFTER_COMMAND;
        } else {
            ++errors;
            state = ch == ';' ? IDLE : SKIP_TO_END;
        }
        break;
    case AFTER_COMMAND:
        if (ch == '-' && !negative) {
            negative = 1;
            break;
        }
        /* fall through: a digit or the end */
    case IN_NUMBER:
        if (ch >= '0' && ch <= '9' && digits < 9) {
            number = number * 10 + (ch - '0');
            ++digits;
            state = IN_NUMBER;
        } else if (ch == ';') {
            execute();
            state = IDLE;
        } else {
            ++errors;
            state = SKIP_TO_END;
        }
        break;
    case SKIP_TO_END:
        if (ch == ';')
            state = IDLE;
        break;
    }
}

static void run(const char *text)
{
    while (*text)
        feed(*text++);
}

void main(void)
{
    prog_begin("statemachine: a command interpreter");
    state = IDLE;
    run("S100;A-250;P;M-3;P;");
    run("S999999999;A1;N;P;");
    run("X12;S7;A1x;P;A--5;M;P;");
    run("S-123456789;A-1234567890;P;S1;M100000000;M20;P;");
    group_begin("interpreter state");
    CHECK(errors, 4);
    CHECK(state, IDLE);
    CHECK(accumulator, 2000000000L);
    group_end();
    prog_end();
}
