; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?ILDIPTR ?C?ILDIOPTR ?C?IILDPTR ?C?IILDOPTR   step in A (high) and B (low); the int in A, B;
;                                          changes A, B, C, F0, R0, DPTR
$NOMOD51

NAME	?C?ISTEP

?PR??C?ISTEP             SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?GPWR)
	EXTRN	CODE (?C?DPDEC)
	PUBLIC	?C?ISTEP
	PUBLIC	?C?ILDIPTR
	PUBLIC	?C?ILDIOPTR
	PUBLIC	?C?IILDPTR
	PUBLIC	?C?IILDOPTR

	RSEG  ?PR??C?ISTEP
?C?ILDIPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	CLR  	F0
	SJMP 	?C?ISTEP
?C?ILDIOPTR:
	CLR  	F0
	SJMP 	ISTEP_OFF
?C?IILDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SETB 	F0
	SJMP 	?C?ISTEP
?C?IILDOPTR:
	SETB 	F0
ISTEP_OFF:
	PUSH 	ACC
	LCALL	?C?GPOFF
	POP  	ACC
; ?C?ISTEP: DPTR = the int (memory type R3), A (high) B (low) = the step, F0 = give the value
; after the step; A, B = the int. Changes A, B, C, R0, DPTR.
?C?ISTEP:
	PUSH 	ACC			; the step's high byte
	INC  	DPTR
	MOV  	R0,B
	LCALL	?C?GPRD			; the low byte
	MOV  	B,A
	ADD  	A,R0
	PUSH 	PSW			; the carry into the high byte
	LCALL	?C?GPWR
	JNB  	F0,ISTEP_1
	MOV  	B,A
ISTEP_1:
	LCALL	?C?DPDEC
	LCALL	?C?GPRD			; the high byte
	MOV  	R0,A
	POP  	PSW
	POP  	ACC
	ADDC 	A,R0
	LCALL	?C?GPWR
	JB   	F0,ISTEP_2
	MOV  	A,R0
ISTEP_2:
	RET  	
	END
