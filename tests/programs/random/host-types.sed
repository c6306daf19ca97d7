# The C type names spelled as the <stdint.h> types of the 8051's widths (char 8, int 16, long 32
# bits), for a host build that computes what the 8051 computes: host.sh and ../csmith/check.sh.
s/\bunsigned long\b/uint32_t/g
s/\blong\b/int32_t/g
s/\bunsigned int\b/uint16_t/g
s/\bint\b/int16_t/g
s/\bunsigned char\b/uint8_t/g
s/\bsigned char\b/int8_t/g
