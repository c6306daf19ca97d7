; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
$NOMOD51

NAME	?C?COPYRD2

?PR??C?COPYRD2           SEGMENT CODE 
	EXTRN	CODE (?C?GPRD)
	PUBLIC	?C?COPYRD2

	RSEG  ?PR??C?COPYRD2
; A = the byte at the second pointer R3:R2:R1, which steps up (or down with F0 set).
?C?COPYRD2:
	PUSH 	DPL
	PUSH 	DPH
	MOV  	DPL,R1
	MOV  	DPH,R2
	LCALL	?C?GPRD
	POP  	DPH
	POP  	DPL
	JB   	F0,SECOND_DOWN
	INC  	R1
	CJNE 	R1,#0,SECOND_END
	INC  	R2
SECOND_END:
	RET  	
SECOND_DOWN:
	CJNE 	R1,#0,SECOND_DOWN_LOW
	DEC  	R2
SECOND_DOWN_LOW:
	DEC  	R1
	RET  	
	END
