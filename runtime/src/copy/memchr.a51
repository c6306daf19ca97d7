; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
;   ?C?MEMCHR   R1..R3 = where the byte R5 first occurs in the count of bytes at R1..R3, or
;               0 (memory type, high and low 0) when it does not
$NOMOD51

NAME	?C?MEMCHR

?PR??C?MEMCHR            SEGMENT CODE 
	EXTRN	CODE (?C?COPYCOUNT)
	EXTRN	CODE (?C?COPYRD2)
	PUBLIC	?C?MEMCHR

	RSEG  ?PR??C?MEMCHR
?C?MEMCHR:
	CLR  	F0
	LCALL	?C?COPYCOUNT
	JZ   	MEMCHR_NONE
MEMCHR_LOOP:
	LCALL	?C?COPYRD2
	XRL  	A,R5
	JZ   	MEMCHR_FOUND
	DJNZ 	R7,MEMCHR_LOOP
	DJNZ 	R6,MEMCHR_LOOP
MEMCHR_NONE:
	CLR  	A
	MOV  	R1,A
	MOV  	R2,A
	MOV  	R3,A
	RET  	
MEMCHR_FOUND:
	CJNE 	R1,#0,MEMCHR_BACK	; the pointer stepped past the byte: one back
	DEC  	R2
MEMCHR_BACK:
	DEC  	R1
	RET  	
	END
