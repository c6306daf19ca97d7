; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
$NOMOD51

NAME	?C?COPYCOUNT

?PR??C?COPYCOUNT         SEGMENT CODE 
	PUBLIC	?C?COPYCOUNT

	RSEG  ?PR??C?COPYCOUNT
; R6:R7 = a count -> A = 0 when it is 0; otherwise R6 = the passes of an outer DJNZ loop around an
; inner DJNZ loop on R7.
?C?COPYCOUNT:
	MOV  	A,R7
	JZ   	COUNT_EVEN
	INC  	R6
	RET  	
COUNT_EVEN:
	MOV  	A,R6
	RET  	
	END
