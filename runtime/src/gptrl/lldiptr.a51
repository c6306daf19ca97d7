; Long (and float) loads and stores through generic pointers (R3 memory type, R2 high, R1 low; the
; ...OPTR forms add the offset in DPTR first). The value is in R4..R7 (R4 most significant).
;   ?C?LLDIPTR ?C?LLDIOPTR ?C?LILDPTR ?C?LILDOPTR   step in R4..R7; R4..R7 = the long before
;                            (LLDI) or after (LILD) the step; changes A, C, F0, DPTR, R4..R7
$NOMOD51

NAME	?C?LLDIPTR

?PR??C?LLDIPTR           SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?GPWR)
	EXTRN	CODE (?C?DPDEC)
	PUBLIC	?C?LLDIPTR
	PUBLIC	?C?LLDIOPTR
	PUBLIC	?C?LILDPTR
	PUBLIC	?C?LILDOPTR

	RSEG  ?PR??C?LLDIPTR
?C?LLDIPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	CLR  	F0
	SJMP 	LSTEP
?C?LLDIOPTR:
	CLR  	F0
	SJMP 	LSTEP_OFF
?C?LILDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SETB 	F0
	SJMP 	LSTEP
?C?LILDOPTR:
	SETB 	F0
LSTEP_OFF:
	LCALL	?C?GPOFF
; DPTR = the long, R4..R7 = the step, F0 = give the value after the step: byte by byte from the
; least significant, the carry kept on the stack around the accesses.
LSTEP:
	INC  	DPTR
	INC  	DPTR
	INC  	DPTR
	CLR  	C
	PUSH 	PSW
	LCALL	?C?GPRD
	POP  	PSW
	XCH  	A,R7
	ADDC 	A,R7
	JNB  	F0,LSTEP_R7
	MOV  	R7,A
LSTEP_R7:
	PUSH 	PSW
	LCALL	?C?GPWR
	LCALL	?C?DPDEC
	POP  	PSW
	PUSH 	PSW
	LCALL	?C?GPRD
	POP  	PSW
	XCH  	A,R6
	ADDC 	A,R6
	JNB  	F0,LSTEP_R6
	MOV  	R6,A
LSTEP_R6:
	PUSH 	PSW
	LCALL	?C?GPWR
	LCALL	?C?DPDEC
	POP  	PSW
	PUSH 	PSW
	LCALL	?C?GPRD
	POP  	PSW
	XCH  	A,R5
	ADDC 	A,R5
	JNB  	F0,LSTEP_R5
	MOV  	R5,A
LSTEP_R5:
	PUSH 	PSW
	LCALL	?C?GPWR
	LCALL	?C?DPDEC
	POP  	PSW
	PUSH 	PSW
	LCALL	?C?GPRD
	POP  	PSW
	XCH  	A,R4
	ADDC 	A,R4
	JNB  	F0,LSTEP_R4
	MOV  	R4,A
LSTEP_R4:
	PUSH 	PSW
	LCALL	?C?GPWR
	LCALL	?C?DPDEC
	POP  	PSW
	RET  	
	END
