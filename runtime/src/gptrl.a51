; Long (and float) loads and stores through generic pointers (R3 memory type, R2 high, R1 low; the
; ...OPTR forms add the offset in DPTR first). The value is in R4..R7 (R4 most significant).
;   ?C?LLDPTR  ?C?LLDOPTR    R4..R7 = the long; changes A, C, DPTR, R4..R7
;   ?C?LLDPTR0 ?C?LLDOPTR0   R0..R3 = the long (the pointer is used up); changes A, C, DPTR, R0..R3
;   ?C?LSTPTR  ?C?LSTOPTR    stores R4..R7; changes A, C, DPTR
;   ?C?LLDIPTR ?C?LLDIOPTR ?C?LILDPTR ?C?LILDOPTR   step in R4..R7; R4..R7 = the long before
;                            (LLDI) or after (LILD) the step; changes A, C, F0, DPTR, R4..R7
;   ?C?LSTKPTR ?C?LSTKOPTR   stores the four bytes that follow the call (most significant first)
;                            and returns behind them; changes A, B, C, DPTR, R0, R4..R7
$NOMOD51

NAME	GPTRL

?PR?GPTRL                SEGMENT CODE 
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?GPWR)
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?DPDEC)
	PUBLIC	?C?LLDPTR
	PUBLIC	?C?LLDOPTR
	PUBLIC	?C?LLDPTR0
	PUBLIC	?C?LLDOPTR0
	PUBLIC	?C?LSTPTR
	PUBLIC	?C?LSTOPTR
	PUBLIC	?C?LLDIPTR
	PUBLIC	?C?LLDIOPTR
	PUBLIC	?C?LILDPTR
	PUBLIC	?C?LILDOPTR
	PUBLIC	?C?LSTKPTR
	PUBLIC	?C?LSTKOPTR
	PUBLIC	?C?LDCONST

	RSEG  ?PR?GPTRL
?C?LLDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	LLD
?C?LLDOPTR:
	LCALL	?C?GPOFF
LLD:
	LCALL	?C?GPRD
	MOV  	R4,A
	INC  	DPTR
	LCALL	?C?GPRD
	MOV  	R5,A
	INC  	DPTR
	LCALL	?C?GPRD
	MOV  	R6,A
	INC  	DPTR
	LCALL	?C?GPRD
	MOV  	R7,A
	RET  	

?C?LLDPTR0:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	LLD0
?C?LLDOPTR0:
	LCALL	?C?GPOFF
LLD0:
	LCALL	?C?GPRD
	PUSH 	ACC
	INC  	DPTR
	LCALL	?C?GPRD
	PUSH 	ACC
	INC  	DPTR
	LCALL	?C?GPRD
	PUSH 	ACC
	INC  	DPTR
	LCALL	?C?GPRD
	MOV  	R3,A
	POP  	ACC
	MOV  	R2,A
	POP  	ACC
	MOV  	R1,A
	POP  	ACC
	MOV  	R0,A
	RET  	

?C?LSTPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	LST
?C?LSTOPTR:
	LCALL	?C?GPOFF
LST:
	MOV  	A,R4
	LCALL	?C?GPWR
	INC  	DPTR
	MOV  	A,R5
	LCALL	?C?GPWR
	INC  	DPTR
	MOV  	A,R6
	LCALL	?C?GPWR
	INC  	DPTR
	MOV  	A,R7
	LCALL	?C?GPWR
	RET  	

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

?C?LSTKPTR:
	LCALL	?C?LDCONST
	LJMP 	?C?LSTPTR
?C?LSTKOPTR:
	MOV  	R0,DPL
	MOV  	B,DPH
	LCALL	?C?LDCONST
	LJMP 	?C?LSTOPTR

; Called first by a routine that has four constant bytes after its call: R4..R7 = those bytes,
; the routine's return address moved past them, then DPTR = B (high) R0 (low). Changes A, C,
; DPTR, R4..R7.
?C?LDCONST:
	POP  	ACC			; this call's return address
	MOV  	R6,A
	POP  	ACC
	MOV  	R7,A
	POP  	DPH			; the routine's return address: the constant
	POP  	DPL
	MOV  	A,DPL
	ADD  	A,#4
	PUSH 	ACC
	CLR  	A
	ADDC 	A,DPH
	PUSH 	ACC			; the routine returns behind the constant
	MOV  	A,R7
	PUSH 	ACC
	MOV  	A,R6
	PUSH 	ACC
	CLR  	A
	MOVC 	A,@A+DPTR
	MOV  	R4,A
	MOV  	A,#1
	MOVC 	A,@A+DPTR
	MOV  	R5,A
	MOV  	A,#2
	MOVC 	A,@A+DPTR
	MOV  	R6,A
	MOV  	A,#3
	MOVC 	A,@A+DPTR
	MOV  	R7,A
	MOV  	DPL,R0
	MOV  	DPH,B
	RET  	
	END
