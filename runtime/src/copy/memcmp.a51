; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
;   ?C?MEMCMP   compares the count of bytes at the first pointer with those at the second
;   ?C?STRCMP   compares the strings at the first and the second pointer
;               R7 = 0 equal, 1 (first above) or 0FFH (first below), by the first differing
;               bytes taken unsigned
$NOMOD51

NAME	?C?MEMCMP

?PR??C?MEMCMP            SEGMENT CODE 
	EXTRN	CODE (?C?COPYCOUNT)
	EXTRN	CODE (?C?COPYRD1)
	EXTRN	CODE (?C?COPYRD2)
	PUBLIC	?C?MEMCMP
	PUBLIC	?C?STRCMP

	RSEG  ?PR??C?MEMCMP
?C?MEMCMP:
	CLR  	F0
	LCALL	?C?COPYCOUNT
	JZ   	COMPARE_EQUAL
MEMCMP_LOOP:
	LCALL	?C?COPYRD1
	MOV  	R0,A
	LCALL	?C?COPYRD2
	XCH  	A,R0
	CLR  	C
	SUBB 	A,R0
	JNZ  	COMPARE_DIFFER
	DJNZ 	R7,MEMCMP_LOOP
	DJNZ 	R6,MEMCMP_LOOP
COMPARE_EQUAL:
	MOV  	R7,#0
	RET  	
COMPARE_DIFFER:
	MOV  	R7,#1
	JNC  	COMPARE_END
	MOV  	R7,#0FFH
COMPARE_END:
	RET  	

?C?STRCMP:
	CLR  	F0
STRCMP_LOOP:
	LCALL	?C?COPYRD1
	MOV  	R0,A
	LCALL	?C?COPYRD2
	XCH  	A,R0
	CLR  	C
	SUBB 	A,R0
	JNZ  	COMPARE_DIFFER
	MOV  	A,R0			; equal so far: the end of both strings?
	JNZ  	STRCMP_LOOP
	SJMP 	COMPARE_EQUAL
	END
