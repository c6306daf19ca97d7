; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
;   ?C?MEMSET   fills the count of bytes at R1..R3 (kept) with R5
; All change A, B, C, DPTR, R0..R7 (?C?MEMSET only A, C, DPTR, R6, R7).
$NOMOD51

NAME	?C?MEMSET

?PR??C?MEMSET            SEGMENT CODE 
	EXTRN	CODE (?C?COPYCOUNT)
	EXTRN	CODE (?C?GPWR)
	PUBLIC	?C?MEMSET

	RSEG  ?PR??C?MEMSET
?C?MEMSET:
	MOV  	DPL,R1
	MOV  	DPH,R2
	LCALL	?C?COPYCOUNT
	JZ   	MEMSET_END
MEMSET_LOOP:
	MOV  	A,R5
	LCALL	?C?GPWR
	INC  	DPTR
	DJNZ 	R7,MEMSET_LOOP
	DJNZ 	R6,MEMSET_LOOP
MEMSET_END:
	RET  	
	END
