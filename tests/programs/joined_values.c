/* Values computed in both arms of an if/else and again after them: from OPTIMIZE(5) the value
 * after the join is the arms' (a VALUE before the first arm's jump and a joining VALUE), unless
 * something in an arm or after the join changes an operand. Chars, ints, longs and generic
 * pointers; operands in DATA and XDATA, parameters and register variables; a call, a store to an
 * operand and a store through a pointer in one arm; the joined value used twice, in a compare and
 * as an argument; joins inside a loop. And within one block: a value computed twice with a store
 * between through a pointer that reaches an operand (an xdata, a generic and a data pointer, a
 * member through a pointer, an element at a computed index, a named array's element), which the
 * second computation must read again, while a local whose address is never taken keeps its
 * value. */
#include "prog.h"

int xdata xa, xb;
int data da, db;
unsigned char xdata ca, cb;
long xdata la, lb;
int xdata out1, out2;
int xdata *wp;

static void touch(void) { xa = xa + 1; }

static int both_int(unsigned char k)
{
    int r;
    if (k)
        out1 = xa * xb;
    else
        out2 = xa * xb;
    r = xa * xb + 1;
    return r;
}

static unsigned char both_char(unsigned char k, unsigned char v)
{
    unsigned char r;
    if (k > 3)
        ca = v + cb;
    else
        cb = v + ca;
    r = v + cb;
    return r;
}

static long both_long(unsigned char k)
{
    long r;
    if (k)
        lb = la + 0x10001L;
    else
        out1 = (int)(la + 0x10001L);
    r = (la + 0x10001L) * 2;
    return r;
}

static int data_operands(unsigned char k)
{
    if (k)
        out1 = da - db;
    else
        out2 = da - db;
    return (da - db) << 1;
}

static int call_in_arm(unsigned char k)
{
    if (k) {
        out1 = xa + xb;
        touch();
    } else {
        out2 = xa + xb;
    }
    return xa + xb;
}

static int store_to_operand(unsigned char k)
{
    if (k) {
        out1 = da + db;
        da = 5;
    } else {
        out2 = da + db;
    }
    return da + db;
}

static int store_through_pointer(unsigned char k)
{
    if (k) {
        out1 = xa + xb;
        *wp = 100;
    } else {
        out2 = xa + xb;
    }
    return xa + xb;
}

static int params(int p, int q, unsigned char k)
{
    int r;
    if (k)
        out1 = p * q;
    else
        out2 = p * q;
    r = p * q;
    if (r > 100)
        r = r - (p * q) / 2;
    return r;
}

static char *pick(char *p, unsigned char k)
{
    char *r;
    if (k)
        r = p + 2;
    else
        r = p + 2;
    return p + 2 == r ? p + 2 : 0;
}

static long used_twice(unsigned char k)
{
    long s;
    if (k)
        out1 = xa + xb;
    else
        out2 = xa + xb;
    s = xa + xb;
    s = s * (xa + xb);
    return s;
}

static int in_loop(unsigned char n)
{
    unsigned char i;
    int sum = 0;
    for (i = 0; i < n; ++i) {
        if (i & 1)
            out1 = da * i;
        else
            out2 = da * i;
        sum += da * i;
    }
    return sum;
}

struct pair {
    int first, second;
};

static int through_xdata_pointer(int xdata *p)
{
    int r;
    out1 = xa + xb;
    *p = 50;
    r = xa + xb;
    return r;
}

static int through_generic_pointer(int *p)
{
    int r;
    out1 = da * db;
    *p = 4;
    r = da * db;
    return r;
}

static int through_data_pointer(int data *p)
{
    int r;
    out1 = da - db;
    *p += 10;
    r = da - db;
    return r;
}

struct pair xdata pr;
int xdata arr[2];

static int member_through_pointer(struct pair xdata *p)
{
    int r;
    out1 = pr.first + pr.second;
    p->second = 9;
    r = pr.first + pr.second;
    return r;
}

static int element_at_index(int xdata *row, unsigned char i)
{
    int r;
    out1 = arr[0] + arr[1];
    row[i] = 11;
    r = arr[0] + arr[1];
    return r;
}

int xdata narr[4];

/* An element of a named array stored at a computed index (the index's offset added to the
 * array): another element read before is read again after. */
static int named_element(unsigned char i, unsigned char v)
{
    int r;
    out1 = narr[2] + v;
    narr[i & 3] = 30;
    r = narr[2] + v;
    return r;
}

static int local_kept(int xdata *p, int v)
{
    int t = v * 3;
    int r;
    out1 = t + v;
    *p = 0;
    r = t + v;
    return r;
}

void main(void)
{
    static char xdata text[] = "abcdef";
    int xdata cell;
    prog_begin("joined values: the arms' value after an if/else");
    group_begin("joined");
    xa = 7;
    xb = -3;
    CHECK(both_int(1), -20);
    CHECK(out1, -21);
    CHECK(both_int(0), -20);
    CHECK(out2, -21);
    ca = 10;
    cb = 20;
    CHECK(both_char(5, 1), 1 + 20);
    CHECK(ca, 21);
    ca = 10;
    cb = 20;
    CHECK(both_char(2, 1), 1 + 11);
    CHECK(cb, 11);
    la = 0x12345678L;
    CHECK(both_long(1), 0x246AACF2L);
    CHECK(lb, 0x12355679L);
    la = -2;
    CHECK(both_long(0), 0x1FFFEL);
    CHECK(out1, (int)0xFFFF);
    da = 1000;
    db = -24;
    CHECK(data_operands(1), 2048);
    CHECK(data_operands(0), 2048);
    CHECK(out1, 1024);
    CHECK(out2, 1024);
    xa = 7;
    xb = 3;
    CHECK(call_in_arm(1), 11);
    CHECK(out1, 10);
    CHECK(call_in_arm(0), 11);
    CHECK(out2, 11);
    da = 1;
    db = 2;
    CHECK(store_to_operand(1), 7);
    CHECK(out1, 3);
    da = 1;
    CHECK(store_to_operand(0), 3);
    xa = 7;
    xb = 3;
    wp = &xa;
    CHECK(store_through_pointer(1), 103);
    CHECK(out1, 10);
    wp = &cell;
    CHECK(store_through_pointer(0), 103);
    CHECK(params(20, 30, 1), 300);
    CHECK(params(2, 3, 0), 6);
    CHECK(out2, 6);
    CHECK(pick(text, 1) == text + 2, 1);
    CHECK(pick(text, 0) == text + 2, 1);
    xa = 300;
    xb = 5;
    CHECK(used_twice(1), 305L * 305L);
    CHECK(used_twice(0), 305L * 305L);
    da = 3;
    CHECK(in_loop(5), 3 * (0 + 1 + 2 + 3 + 4));
    CHECK(out1, 9);
    CHECK(out2, 12);
    group_end();
    group_begin("stores through pointers");
    xa = 7;
    xb = 3;
    CHECK(through_xdata_pointer(&xa), 53);
    CHECK(out1, 10);
    xb = 3;
    CHECK(through_xdata_pointer(&cell), 53);
    da = 6;
    db = 7;
    CHECK(through_generic_pointer(&db), 24);
    CHECK(out1, 42);
    da = 6;
    db = 7;
    CHECK(through_data_pointer(&da), 9);
    CHECK(out1, -1);
    pr.first = 1;
    pr.second = 2;
    CHECK(member_through_pointer(&pr), 10);
    CHECK(out1, 3);
    arr[0] = 1;
    arr[1] = 2;
    CHECK(element_at_index(arr, 1), 12);
    CHECK(out1, 3);
    CHECK(element_at_index(arr, 0), 22);
    CHECK(out1, 12);
    narr[2] = 4;
    CHECK(named_element(2, 1), 31);
    CHECK(out1, 5);
    narr[2] = 4;
    CHECK(named_element(1, 1), 5);
    CHECK(out1, 5);
    CHECK(local_kept(&out2, 5), 20);
    CHECK(out1, 20);
    group_end();
    prog_end();
}
