/* Elements of arrays of two and three dimensions inside structures, reached through a pointer of
 * each kind (DATA, IDATA, PDATA, XDATA, CODE, generic) with indexes of each width: unsigned and
 * signed char, unsigned int and int, the row and the column each a variable or a constant; read,
 * written, added to and stepped. An object of at most 256 bytes is indexed by a byte offset, and
 * through a two-byte pointer that offset is added to a computed address: its high byte is 0 (its
 * sign for a signed char), not the offset byte again (p->map[i][j] once reached element
 * i * 4 + j * 257). The reference is the object's own element, indexed without a pointer.
 *
 * The functions take only their pointer and read the indexes from XDATA variables: a SMALL
 * program below OPTIMIZE(2) gives every function's parameters DATA bytes of their own. The
 * parameters i and j of x_at, x_set and c_at come in registers. */
#include "prog.h"

typedef unsigned char u8;
typedef signed char s8;
/* The memory space of a generic pointer: none named. */
#define GENERIC

static u8 xdata ui, uj, uk;
static s8 xdata si, sj, sk;
static unsigned int xdata wi;
static int xdata wj;
static u8 xdata value;
/* The loop counters of the checks. */
static u8 xdata i, j, k;
/* What a read function read, one entry per form (READ_...). */
static u8 xdata got[7];
enum { READ_UCHAR, READ_SCHAR, READ_INT, READ_ROW1, READ_COL3, READ_FIXED, READ_BEFORE, READ_FORMS };

#define ROWS 2
#define COLS 4
/* The value each element of map holds after the fill: distinct and never 0. */
#define CELL(i, j) ((u8)((i) * 16 + (j) + 1))

struct dev {
    u8 id;
    u8 map[ROWS][COLS];
};

static struct dev data d_dev;
static struct dev idata i_dev;
static struct dev pdata p_dev;
static struct dev xdata x_dev;
static struct dev xdata g_dev;
static const struct dev code c_dev = {9, {{CELL(0, 0), CELL(0, 1), CELL(0, 2), CELL(0, 3)},
                                          {CELL(1, 0), CELL(1, 1), CELL(1, 2), CELL(1, 3)}}};

/* Every index form read through a pointer into SPACE: the indexes ui, uj; si, sj; wi, wj; row 1
 * and column uj; row si and column 3; both constant; and sk elements from map[1][2]. */
#define MAP_READS(kind, space)                                                                     \
    static void kind##_reads(const struct dev space *p)                                            \
    {                                                                                              \
        got[READ_UCHAR] = p->map[ui][uj];                                                          \
        got[READ_SCHAR] = p->map[si][sj];                                                          \
        got[READ_INT] = p->map[wi][wj];                                                            \
        got[READ_ROW1] = p->map[1][uj];                                                            \
        got[READ_COL3] = p->map[si][3];                                                            \
        got[READ_FIXED] = p->map[1][2];                                                            \
        got[READ_BEFORE] = (&p->map[1][2])[sk];                                                    \
    }

/* The element (ui, uj) set to value; then value added to (si, sj), and (ui, 3) and (1, uj)
 * stepped, the one after and the other before its value is used. */
#define MAP_WRITES(kind, space)                                                                    \
    static void kind##_put(struct dev space *p) { p->map[ui][uj] = value; }                        \
    static void kind##_steps(struct dev space *p)                                                  \
    {                                                                                              \
        p->map[si][sj] += value;                                                                   \
        got[0] = p->map[ui][3]++;                                                                  \
        got[1] = ++p->map[1][uj];                                                                  \
    }

/* Every element read in every form against the object's own element (case i * 4 + j). */
#define CHECK_MAP_READS(kind, p, object)                                                           \
    for (i = 0; i < ROWS; i++) {                                                                   \
        for (j = 0; j < COLS; j++) {                                                               \
            case_begin(i * COLS + j);                                                              \
            ui = wi = i;                                                                           \
            uj = wj = j;                                                                           \
            si = i;                                                                                \
            sj = j;                                                                                \
            sk = 1 - (s8)j;                                                                        \
            kind##_reads(p);                                                                       \
            CHECK(got[READ_UCHAR], object.map[i][j]);                                              \
            CHECK(got[READ_SCHAR], object.map[i][j]);                                              \
            CHECK(got[READ_INT], object.map[i][j]);                                                \
            CHECK(got[READ_ROW1], object.map[1][j]);                                               \
            CHECK(got[READ_COL3], object.map[i][3]);                                               \
            CHECK(got[READ_FIXED], object.map[1][2]);                                              \
            CHECK(got[READ_BEFORE], object.map[1][3 - j]);                                         \
        }                                                                                          \
    }

/* Fill through the pointer and compare with the object, read back, then add and step. */
#define CHECK_MAP_WRITES(kind, p, object)                                                          \
    object.id = 0x5A;                                                                              \
    for (i = 0; i < ROWS; i++) {                                                                   \
        for (j = 0; j < COLS; j++) {                                                               \
            ui = i;                                                                                \
            uj = j;                                                                                \
            value = CELL(i, j);                                                                    \
            kind##_put(p);                                                                         \
        }                                                                                          \
    }                                                                                              \
    for (i = 0; i < ROWS; i++) {                                                                   \
        for (j = 0; j < COLS; j++) {                                                               \
            case_begin(i * COLS + j);                                                              \
            CHECK(object.map[i][j], CELL(i, j));                                                   \
        }                                                                                          \
    }                                                                                              \
    CHECK_MAP_READS(kind, p, object);                                                              \
    si = 1;                                                                                        \
    sj = 2;                                                                                        \
    ui = 0;                                                                                        \
    uj = 1;                                                                                        \
    value = 0x20;                                                                                  \
    kind##_steps(p);                                                                               \
    CHECK(object.map[1][2], CELL(1, 2) + 0x20);                                                    \
    CHECK(got[0], CELL(0, 3));                                                                     \
    CHECK(object.map[0][3], CELL(0, 3) + 1);                                                       \
    CHECK(got[1], CELL(1, 1) + 1);                                                                 \
    CHECK(object.map[1][1], CELL(1, 1) + 1);                                                       \
    CHECK(object.map[1][0], CELL(1, 0));                                                           \
    CHECK(object.map[0][2], CELL(0, 2));                                                           \
    CHECK(object.id, 0x5A)

MAP_READS(d, data)
MAP_WRITES(d, data)
MAP_READS(i, idata)
MAP_WRITES(i, idata)
MAP_READS(p, pdata)
MAP_WRITES(p, pdata)
MAP_READS(x, xdata)
MAP_WRITES(x, xdata)
MAP_READS(c, code)
MAP_READS(g, GENERIC)
MAP_WRITES(g, GENERIC)

/* The indexes as parameters (in registers from OPTIMIZE(2)), as in a driver's accessors. */
static void x_set(struct dev xdata *p, u8 i, u8 j, u8 v) { p->map[i][j] = v; }
static u8 x_at(struct dev xdata *p, u8 i, s8 j) { return p->map[i][j]; }
static u8 c_at(const struct dev code *p, s8 i, u8 j) { return p->map[i][j]; }

/* Each group of checks is a function of its own: SDCC, the programs' second compiler, takes over a
 * minute over one function that holds them all. */
#define GROUP(function, title, checks)                                                             \
    static void function(void)                                                                     \
    {                                                                                              \
        group_begin(title);                                                                        \
        checks;                                                                                    \
        group_end();                                                                               \
    }

GROUP(d_maps, "two-dimensional member through a DATA pointer", CHECK_MAP_WRITES(d, &d_dev, d_dev))
GROUP(i_maps, "two-dimensional member through an IDATA pointer", CHECK_MAP_WRITES(i, &i_dev, i_dev))
GROUP(p_maps, "two-dimensional member through a PDATA pointer", CHECK_MAP_WRITES(p, &p_dev, p_dev))
GROUP(x_maps, "two-dimensional member through an XDATA pointer", CHECK_MAP_WRITES(x, &x_dev, x_dev))
GROUP(c_maps, "two-dimensional member through a CODE pointer", CHECK_MAP_READS(c, &c_dev, c_dev))
GROUP(g_maps, "two-dimensional member through a generic pointer", CHECK_MAP_WRITES(g, &g_dev, g_dev))

static void parameter_indexes(void)
{
    group_begin("indexes as parameters");
    for (i = 0; i < ROWS; i++) {
        for (j = 0; j < COLS; j++) {
            case_begin(i * COLS + j);
            x_set(&x_dev, i, j, (u8)(0x80 + i * COLS + j));
            CHECK(x_dev.map[i][j], 0x80 + i * COLS + j);
            CHECK(x_at(&x_dev, i, (s8)j), 0x80 + i * COLS + j);
            CHECK(c_at(&c_dev, (s8)i, j), CELL(i, j));
        }
    }
    CHECK(x_dev.id, 0x5A);
    group_end();
}

/* An array of structures with an array member (p->s[i].a[j]), an array of three dimensions
 * (p->m[i][j][k]) and ints in two dimensions (p->w[i][j]) in one structure of 49 bytes. */
struct cell {
    u8 tag;
    u8 a[3];
};
struct nest {
    struct cell s[3];
    u8 m[2][3][4];
    int w[2][3];
    u8 last;
};
/* The values of s[i].a[j], m[i][j][k] and w[i][j]: distinct, the ints negative in row 1 and
 * above 255 in row 0. */
#define SLOT(i, j) ((u8)((i) * 3 + (j) + 1))
#define CUBE(i, j, k) ((u8)((i) * 100 + (j) * 10 + (k) + 1))
#define WORD(i, j) ((int)((i) ? -300 - (int)(j) : 1000 + (int)(j)))

static struct nest xdata x_nest;
static struct nest idata i_nest;
static struct nest xdata g_nest;
static const struct nest code c_nest = {
    {{0, {SLOT(0, 0), SLOT(0, 1), SLOT(0, 2)}},
     {0, {SLOT(1, 0), SLOT(1, 1), SLOT(1, 2)}},
     {0, {SLOT(2, 0), SLOT(2, 1), SLOT(2, 2)}}},
    {{{CUBE(0, 0, 0), CUBE(0, 0, 1), CUBE(0, 0, 2), CUBE(0, 0, 3)},
      {CUBE(0, 1, 0), CUBE(0, 1, 1), CUBE(0, 1, 2), CUBE(0, 1, 3)},
      {CUBE(0, 2, 0), CUBE(0, 2, 1), CUBE(0, 2, 2), CUBE(0, 2, 3)}},
     {{CUBE(1, 0, 0), CUBE(1, 0, 1), CUBE(1, 0, 2), CUBE(1, 0, 3)},
      {CUBE(1, 1, 0), CUBE(1, 1, 1), CUBE(1, 1, 2), CUBE(1, 1, 3)},
      {CUBE(1, 2, 0), CUBE(1, 2, 1), CUBE(1, 2, 2), CUBE(1, 2, 3)}}},
    {{WORD(0, 0), WORD(0, 1), WORD(0, 2)}, {WORD(1, 0), WORD(1, 1), WORD(1, 2)}},
    0x66};

/* Stores at (wi, sj) of s, (ui, uj, uk) of m and (si, uj) of w; reads at (si, uj), (ui, sj, sk)
 * and (ui, sj), into got[0], got[1] and the int read; steps (ui, uj, wi) of m and adds to (wi,
 * wj) of s and (ui, wj) of w. */
static int xdata word_got;
#define NEST_READS(kind, space)                                                                    \
    static void kind##_nest_reads(const struct nest space *p)                                      \
    {                                                                                              \
        got[0] = p->s[si].a[uj];                                                                   \
        got[1] = p->m[ui][sj][sk];                                                                 \
        word_got = p->w[ui][sj];                                                                   \
    }
#define NEST_WRITES(kind, space)                                                                   \
    static void kind##_nest_put(struct nest space *p)                                              \
    {                                                                                              \
        p->s[wi].a[sj] = value;                                                                    \
        p->m[ui][uj][uk] = value;                                                                  \
        p->w[si][uj] = -(int)value;                                                                \
    }                                                                                              \
    static void kind##_nest_steps(struct nest space *p)                                            \
    {                                                                                              \
        got[2] = ++p->m[ui][uj][wi];                                                               \
        p->s[wi].a[wj] += value;                                                                   \
        p->w[ui][wj] += 1000;                                                                      \
    }

NEST_READS(x, xdata)
NEST_WRITES(x, xdata)
NEST_READS(i, idata)
NEST_WRITES(i, idata)
NEST_READS(g, GENERIC)
NEST_WRITES(g, GENERIC)
NEST_READS(c, code)

/* Every element of s, m and w read through the pointer against the object (case i*12+j*4+k). */
#define CHECK_NEST_READS(kind, p, object)                                                          \
    for (i = 0; i < 2; i++) {                                                                      \
        for (j = 0; j < 3; j++) {                                                                  \
            for (k = 0; k < 4; k++) {                                                              \
                case_begin(i * 12 + j * 4 + k);                                                    \
                si = i + (k & 1);                                                                  \
                ui = i;                                                                            \
                uj = sj = j;                                                                       \
                sk = k;                                                                            \
                kind##_nest_reads(p);                                                              \
                CHECK(got[0], object.s[i + (k & 1)].a[j]);                                         \
                CHECK(got[1], object.m[i][j][k]);                                                  \
                CHECK(word_got, object.w[i][j]);                                                   \
            }                                                                                      \
        }                                                                                          \
    }

#define CHECK_NEST_WRITES(kind, p, object)                                                         \
    object.last = 0x66;                                                                            \
    for (i = 0; i < 3; i++) object.s[i].tag = 0x33;                                                \
    for (i = 0; i < 2; i++) {                                                                      \
        for (j = 0; j < 3; j++) {                                                                  \
            for (k = 0; k < 4; k++) {                                                              \
                wi = i + (k & 1);                                                                  \
                ui = si = i;                                                                       \
                sj = j;                                                                            \
                uj = j;                                                                            \
                uk = k;                                                                            \
                value = CUBE(i, j, k);                                                             \
                kind##_nest_put(p);                                                                \
                case_begin(i * 12 + j * 4 + k);                                                    \
                CHECK(object.s[i + (k & 1)].a[j], CUBE(i, j, k));                                  \
                CHECK(object.m[i][j][k], CUBE(i, j, k));                                           \
                CHECK(object.w[i][j], -CUBE(i, j, k));                                             \
                object.s[i + (k & 1)].a[j] = SLOT(i + (k & 1), j);                                 \
                object.w[i][j] = WORD(i, j);                                                       \
            }                                                                                      \
        }                                                                                          \
    }                                                                                              \
    CHECK_NEST_READS(kind, p, object);                                                             \
    ui = 1;                                                                                        \
    uj = 2;                                                                                        \
    wi = 2;                                                                                        \
    wj = 1;                                                                                        \
    value = 0x40;                                                                                  \
    kind##_nest_steps(p);                                                                          \
    CHECK(got[2], CUBE(1, 2, 2) + 1);                                                              \
    CHECK(object.m[1][2][2], CUBE(1, 2, 2) + 1);                                                   \
    CHECK(object.m[1][2][1], CUBE(1, 2, 1));                                                       \
    CHECK(object.s[2].a[1], SLOT(2, 1) + 0x40);                                                    \
    CHECK(object.s[2].tag, 0x33);                                                                  \
    CHECK(object.s[1].tag, 0x33);                                                                  \
    CHECK(object.w[1][1], WORD(1, 1) + 1000);                                                      \
    CHECK(object.w[1][2], WORD(1, 2));                                                             \
    CHECK(object.last, 0x66)

GROUP(x_nests, "structure arrays, three dimensions and ints through an XDATA pointer",
      CHECK_NEST_WRITES(x, &x_nest, x_nest))
GROUP(i_nests, "structure arrays, three dimensions and ints through an IDATA pointer",
      CHECK_NEST_WRITES(i, &i_nest, i_nest))
GROUP(g_nests, "structure arrays, three dimensions and ints through a generic pointer",
      CHECK_NEST_WRITES(g, &g_nest, g_nest))
GROUP(c_nests, "structure arrays, three dimensions and ints through a CODE pointer",
      CHECK_NEST_READS(c, &c_nest, c_nest))

void main(void)
{
    prog_begin("element_indexes: elements of members indexed through each pointer kind");
    d_maps();
    i_maps();
    p_maps();
    x_maps();
    c_maps();
    g_maps();
    parameter_indexes();
    x_nests();
    i_nests();
    g_nests();
    c_nests();
    prog_end();
}
