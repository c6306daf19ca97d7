; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
$NOMOD51

NAME	?C?COPYRESULT

?PR??C?COPYRESULT        SEGMENT CODE 
	PUBLIC	?C?COPYRESULT

	RSEG  ?PR??C?COPYRESULT
; R1..R3 = the first pointer B:DPH:DPL as it was at the routine's start (on the stack under the
; return address of the routine's own call of this one).
?C?COPYRESULT:
	POP  	ACC			; this call's return address into R4 R5
	MOV  	R4,A
	POP  	ACC
	MOV  	R5,A
	POP  	ACC
	MOV  	R1,A
	POP  	ACC
	MOV  	R2,A
	POP  	ACC
	MOV  	R3,A
	MOV  	A,R5
	PUSH 	ACC
	MOV  	A,R4
	PUSH 	ACC
	RET  	
	END
