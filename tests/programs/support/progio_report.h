/* What progio.c shares with the library's other check module (progfloat.c): the count of the
 * group's checks and the failed check being reported, kept in idata like the library's other
 * state so that they take no directly addressed RAM, and its report. */
#ifndef PROGIO_REPORT_H
#define PROGIO_REPORT_H

/* A checked value by its bits: a float too, as both compilers keep a float and a long in the same
 * byte order. */
union prog_value {
    float f;
    unsigned long bits;
};

extern unsigned int idata prog_checks;
extern union prog_value idata prog_got, prog_want;
extern const char *idata prog_text;
extern unsigned int idata prog_line;

/* Prints the failure line of the check described by prog_got, prog_want, prog_text, prog_line. */
void prog_report_failure(void);

#endif
