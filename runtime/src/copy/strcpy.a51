; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
;   ?C?STRCPY   copies the string at the second pointer, its 0 included, to the first
;               R1..R3 = the first pointer at the end of these three
$NOMOD51

NAME	?C?STRCPY

?PR??C?STRCPY            SEGMENT CODE 
	EXTRN	CODE (?C?COPYRD2)
	EXTRN	CODE (?C?COPYWR1)
	EXTRN	CODE (?C?COPYRESULT)
	PUBLIC	?C?STRCPY

	RSEG  ?PR??C?STRCPY
?C?STRCPY:
	CLR  	F0
	MOV  	A,B
	PUSH 	ACC
	PUSH 	DPH
	PUSH 	DPL
STRCPY_LOOP:
	LCALL	?C?COPYRD2
	LCALL	?C?COPYWR1
	JNZ  	STRCPY_LOOP
	LCALL	?C?COPYRESULT
	RET  	
	END
