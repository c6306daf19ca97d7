/* A command parser as firmware has one: each line of a script is copied into a buffer, split into
 * a command word and a decimal argument, and the dispatcher finds the word in a table of eight
 * names with strcmp and calls the command through a table of eight function pointers in code
 * memory. The buffers and the state (8BH bytes) lie in the PDATA page: in COMPACT, a program
 * without reentrant functions has the whole page for them (no room is kept for a reentrant stack
 * that it does not use). The link names the dispatcher's calls through the table with the OVERLAY
 * control (command_parser.link). The results were worked out by hand. */
#include <string.h>
#include "prog.h"

#define COMMANDS 8
#define LINE_LENGTH 40
#define WORD_LENGTH 16
#define LOG_LENGTH 64

static char pdata line[LINE_LENGTH];
static char pdata word[WORD_LENGTH];
static char pdata log_text[LOG_LENGTH];
static char pdata number[WORD_LENGTH];
static unsigned char pdata log_length;
static unsigned int pdata total;

static void note(char c)
{
    if (log_length < LOG_LENGTH - 1)
        log_text[log_length++] = c;
    log_text[log_length] = 0;
}

static void cmd_set(unsigned char argument)
{
    total = argument;
    note('s');
}

static void cmd_clear(unsigned char argument)
{
    total = 0;
    note(argument ? 'C' : 'c');
}

static void cmd_add(unsigned char argument)
{
    total += argument;
    note('a');
}

static void cmd_sub(unsigned char argument)
{
    total -= argument;
    note('u');
}

static void cmd_times(unsigned char argument)
{
    total *= argument;
    note('t');
}

static void cmd_half(unsigned char argument)
{
    total >>= 1;
    note(argument ? 'H' : 'h');
}

static void cmd_mark(unsigned char argument)
{
    note('0' + argument % 10);
}

static void cmd_reset(unsigned char argument)
{
    total = 0;
    log_length = 0;
    log_text[0] = 0;
    note(argument ? 'R' : 'r');
}

static const char code *const code names[COMMANDS] = {
    "set", "clear", "add", "sub", "times", "half", "mark", "reset",
};

static void (*const code commands[COMMANDS])(unsigned char) = {
    cmd_set, cmd_clear, cmd_add, cmd_sub, cmd_times, cmd_half, cmd_mark, cmd_reset,
};

/* Calls the command the word names with the argument; 0 when no command has that name. */
static unsigned char execute(const char *name, unsigned char argument)
{
    unsigned char i;
    for (i = 0; i < COMMANDS; i++) {
        if (strcmp(name, names[i]) == 0) {
            commands[i](argument);
            return 1;
        }
    }
    return 0;
}

/* Copies the text into the line buffer and takes it apart: the command word and the argument's
 * decimal digits. The number of lines carried out, 0 for a word no command has. */
static unsigned char parse(const char code *text)
{
    unsigned char i = 0, j = 0, argument = 0;
    strcpy(line, text);
    while (line[i] != ' ' && line[i] != 0 && j < WORD_LENGTH - 1)
        word[j++] = line[i++];
    word[j] = 0;
    j = 0;
    while (line[i] == ' ')
        i++;
    while (line[i] >= '0' && line[i] <= '9' && j < WORD_LENGTH - 1) {
        number[j++] = line[i];
        argument = argument * 10 + (line[i++] - '0');
    }
    number[j] = 0;
    return execute(word, argument);
}

static const char code *const code script[] = {
    "set 12", "add 30", "times 3", "sub 6", "half 0", "mark 7", "clear 1", "add 250",
    "add 250", "half 1", "jump 4", "sub", "mark 123",
};

void main(void)
{
    unsigned char i, done = 0;
    prog_begin("command_parser: a table of commands called through function pointers");
    group_begin("a script");
    for (i = 0; i < sizeof script / sizeof script[0]; i++)
        done += parse(script[i]);
    CHECK(done, 12);
    CHECK(total, 250);
    CHECK(strcmp(log_text, "satuh7CaaHu3"), 0);
    CHECK(log_length, 12);
    group_end();
    group_begin("the last line");
    CHECK(strcmp(word, "mark"), 0);
    CHECK(strcmp(number, "123"), 0);
    CHECK(strcmp(line, "mark 123"), 0);
    group_end();
    prog_end();
}
