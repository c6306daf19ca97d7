/* Byte constants in operations: a relation of two char constants compares the ints they promote
 * to (also when their signedness differs), the negation of the signed char constant -128 is the
 * int 128, so x - c of it adds 128, and a byte product with a constant that the other
 * operand's byte type cannot hold is the int product (s * (unsigned char)250 is not s * -6). The
 * expressions in the form the random programs wrote them come last in each group. */
#include "prog.h"

unsigned char u;
signed char s;
int i;
long l;
signed char result_char;
int g;

void main(void)
{
    prog_begin("byte_constants: byte constants in operations");
    group_begin("relations of byte constants");
    CHECK((signed char)-1 >= (signed char)0, 0);
    CHECK((signed char)-1 < (signed char)0, 1);
    CHECK((signed char)-128 < (signed char)127, 1);
    CHECK((unsigned char)0 > (signed char)-2, 1);
    CHECK((signed char)-2 < (unsigned char)1, 1);
    CHECK((unsigned char)255 > (signed char)-1, 1);
    CHECK((unsigned char)200 == (signed char)-56, 0);
    CHECK((unsigned char)200 != (signed char)-56, 1);
    CHECK((int)((unsigned char)(int)((unsigned int)(int)0 | (int)(int)((unsigned int)(int)127 % 1U)) >
                (signed char)(int)(~(int)(int)1)),
          1);
    g = 127;
    g = (unsigned int)((signed char)(unsigned int)g *
                       (int)(unsigned int)((unsigned char)(unsigned int)((signed char)(unsigned int)255U >=
                                                                         (signed char)(unsigned int)0U) ^
                                           (signed char)(unsigned int)((unsigned int)(unsigned int)2U >> 13)));
    CHECK(g, 0);
    group_end();

    group_begin("negation and subtraction of the signed char constant -128");
    u = 249;
    s = 5;
    i = 1000;
    l = 100000L;
    CHECK((unsigned int)(u - (signed char)-128), 377);
    CHECK(u - (signed char)-128, 377);
    CHECK(s - (signed char)-128, 133);
    CHECK(i - (signed char)-128, 1128);
    CHECK(l - (signed char)-128, 100128L);
    result_char = (signed char)(u - (signed char)-128);
    CHECK(result_char, 121);
    i = -(signed char)-128;
    CHECK(i, 128);
    l = -(signed char)-128;
    CHECK(l, 128L);
    i = 7;
    i = (unsigned int)((unsigned char)(unsigned int)(-(int)(unsigned int)i) -
                       (signed char)(unsigned int)((unsigned int)(unsigned int)(~(int)(unsigned int)127U) +
                                                   (int)(unsigned int)0U));
    CHECK(i, 377);
    i = (int)(-(signed char)(int)128);
    CHECK(i, 128);
    group_end();

    group_begin("products with a byte constant");
    s = -64;
    u = 250;
    CHECK(s * (unsigned char)250, -16000);
    CHECK((unsigned int)(s * (unsigned char)250), 0xC180);
    CHECK((signed char)-6 * u, -1500);
    l = s * (unsigned char)250;
    CHECK(l, -16000L);
    CHECK(s * (unsigned char)100, -6400);
    s = -128;
    i = (unsigned int)((signed char)(unsigned int)((unsigned int)(unsigned int)s / 2U) *
                       (unsigned char)(unsigned int)((unsigned int)(unsigned int)1U - (unsigned int)(unsigned int)7U));
    CHECK(i, (int)0xC180);
    group_end();
    prog_end();
}
