; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
;   ?C?COPY     copies the count of bytes from the second pointer to the first, upwards
;   ?C?MEMMOVE  the same, downwards when both are in one memory type and the first lies above
;               (overlapping blocks come out right)
$NOMOD51

NAME	?C?COPY

?PR??C?COPY              SEGMENT CODE 
	EXTRN	CODE (?C?COPYCOUNT)
	EXTRN	CODE (?C?COPYRD2)
	EXTRN	CODE (?C?COPYWR1)
	EXTRN	CODE (?C?COPYRESULT)
	PUBLIC	?C?COPY
	PUBLIC	?C?MEMMOVE

	RSEG  ?PR??C?COPY
?C?COPY:
	CLR  	F0
COPY_START:
	MOV  	A,B			; the first pointer, for the result
	PUSH 	ACC
	PUSH 	DPH
	PUSH 	DPL
	LCALL	?C?COPYCOUNT
	JZ   	COPY_END
COPY_LOOP:
	LCALL	?C?COPYRD2
	LCALL	?C?COPYWR1
	DJNZ 	R7,COPY_LOOP
	DJNZ 	R6,COPY_LOOP
COPY_END:
	LCALL	?C?COPYRESULT
	CLR  	F0
	RET  	

?C?MEMMOVE:
	CLR  	F0
	MOV  	A,B
	XRL  	A,R3
	JNZ  	COPY_START		; different memory types: upwards
	CLR  	C
	MOV  	A,R1			; second - first: a borrow means the first lies above
	SUBB 	A,DPL
	MOV  	A,R2
	SUBB 	A,DPH
	JNC  	COPY_START
	MOV  	A,B
	PUSH 	ACC
	PUSH 	DPH
	PUSH 	DPL
	MOV  	A,R7			; both pointers to their last byte: + count - 1
	ADD  	A,#0FFH
	MOV  	R0,A
	MOV  	A,R6
	ADDC 	A,#0FFH
	PUSH 	ACC
	MOV  	A,R0
	ADD  	A,DPL
	MOV  	DPL,A
	POP  	ACC
	PUSH 	ACC
	ADDC 	A,DPH
	MOV  	DPH,A
	MOV  	A,R0
	ADD  	A,R1
	MOV  	R1,A
	POP  	ACC
	ADDC 	A,R2
	MOV  	R2,A
	SETB 	F0			; downwards
	LCALL	?C?COPYCOUNT
	JZ   	COPY_END
	SJMP 	COPY_LOOP
	END
