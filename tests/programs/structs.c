/* Structures and unions: member access through . and ->, nested members, arrays of structures,
 * structure copy by assignment within and between memory spaces, bit-fields and unions.
 * (Structures are not passed or returned by value here: SDCC does not support it.) */
#include "prog.h"

/* Exercises structures, bit-fields and a union held in global objects and compares what is read
   back with constants. The groups run in a fixed order: members() fills and links the records, and
   copies() relies on what it left there, such as tag 3 and the link to data_rec in x_recs[1]. The
   bit-field and union group uses objects of its own and depends on neither. */
struct point {
    int x, y;
};

struct record {
    unsigned char tag;
    struct point where;
    long value;
    char name[5];
    struct record *next;
};

struct flags {
    unsigned int low : 3;
    unsigned int mid : 5;
    unsigned int high : 8;
};

union overlay {
    unsigned long whole;
    unsigned char bytes[4];
};

struct record data_rec;
struct record xdata x_recs[3];
struct record idata i_rec;
static const struct record code c_rec = { 7, { -1, 300 }, 123456L, "abcd", 0 };
struct flags bits;
union overlay over;

static void fill(struct record *r, unsigned char tag, long value)
{
    r->tag = tag;
    /* The tag is promoted to int first, so tag 3 gives x = 30 and y = -3; the digit stored in the
       name holds for tags 0 to 9 only. */
    r->where.x = tag * 10;
    r->where.y = -tag;
    r->value = value;
    r->name[0] = 'n';
    r->name[1] = (char)('0' + tag);
    r->name[2] = 0;
    r->next = 0;
}

/* Walks the links until a null one, so the chain must not loop; a null argument gives 0. */
static long sum_chain(const struct record *r)
{
    long total = 0;
    while (r) {
        total += r->value + r->where.x;
        r = r->next;
    }
    return total;
}

static void members(void)
{
    struct record *p = &x_recs[1];
    group_begin("member access");
    fill(&data_rec, 1, 100);
    fill(&x_recs[0], 2, -200);
    fill(p, 3, 0x10000L);
    fill(&x_recs[2], 4, MIN_LONG);
    CHECK(data_rec.tag, 1);
    CHECK(data_rec.where.x, 10);
    CHECK(data_rec.where.y, -1);
    CHECK(data_rec.name[1], '1');
    CHECK(x_recs[0].value, -200);
    CHECK(p->where.y, -3);
    CHECK((p + 1)->value, MIN_LONG);
    CHECK(p[-1].tag, 2);
    CHECK(c_rec.where.y, 300);
    CHECK(c_rec.name[3], 'd');
    CHECK(c_rec.value, 123456L);
    /* The chain crosses from xdata into data and ends there, because fill() left data_rec.next at
       0. */
    x_recs[0].next = p;
    p->next = &data_rec;
    CHECK(sum_chain(&x_recs[0]), -200 + 20 + 0x10000L + 30 + 100 + 10);
    CHECK(x_recs[0].next->next->where.x, 10);
    group_end();
}

static void copies(void)
{
    struct record local;
    group_begin("structure copy");
    local = c_rec;
    CHECK(local.tag, 7);
    CHECK(local.where.x, -1);
    CHECK(local.value, 123456L);
    CHECK(local.name[0], 'a');
    x_recs[2] = local;
    CHECK(x_recs[2].where.y, 300);
    CHECK(x_recs[2].name[2], 'c');
    i_rec = x_recs[1];
    CHECK(i_rec.tag, 3);
    CHECK(i_rec.value, 0x10000L);
    CHECK(i_rec.next == &data_rec, 1);
    data_rec.where = i_rec.where;
    CHECK(data_rec.where.x, 30);
    CHECK(data_rec.where.y, -3);
    /* Copies one member only, so the tag 2 set by members() must survive. */
    x_recs[0].where = c_rec.where;
    CHECK(x_recs[0].where.x, -1);
    CHECK(x_recs[0].tag, 2);
    group_end();
}

static void bit_fields_and_unions(void)
{
    group_begin("bit-fields and unions");
    bits.low = 5;
    bits.mid = 31;
    bits.high = 0xA5;
    CHECK(bits.low, 5);
    CHECK(bits.mid, 31);
    CHECK(bits.high, 0xA5);
    /* 9 is 1001 in binary and three bits keep 001, hence 1; the neighbour mid must stay 31. */
    bits.low = 9;
    CHECK(bits.low, 1);
    CHECK(bits.mid, 31);
    /* 31 + 2 = 33 wraps in five bits to 1, without a carry into high. */
    bits.mid += 2;
    CHECK(bits.mid, 1);
    CHECK(bits.high, 0xA5);
    over.whole = 0;
    over.bytes[0] = 0x11;
    over.bytes[3] = 0x44;
    /* Either byte order is accepted: bytes[0] may be the lowest or the highest byte of whole. */
    CHECK(over.whole == 0x44000011UL || over.whole == 0x11000044UL, 1);
    over.whole = 0xFFFFFFFFUL;
    CHECK(over.bytes[2], 0xFF);
    CHECK(sizeof(union overlay), 4);
    CHECK(sizeof(struct point), 4);
    group_end();
}

void main(void)
{
    prog_begin("structs: members, copies, bit-fields and unions");
    members();
    copies();
    bit_fields_and_unions();
    prog_end();
}
