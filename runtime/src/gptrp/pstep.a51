; Generic-pointer values (3 bytes: memory type, high, low) stepped where they are stored: in XDATA
; (address DPTR), through a generic pointer (?C?...PTR, pointer in R1..R3) or a generic pointer
; plus the offset in DPTR (?C?...OPTR). The step in A (high) and B (low) is added to the stored
; pointer's address bytes: R3 R2 R1 = the pointer before (PLDI) or after (PILD) the step. Change
; A, B, C, F0, R0, DPTR, R1..R3.
$NOMOD51

NAME	?C?PSTEP

?PR??C?PSTEP             SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?ISTEP)
	PUBLIC	?C?PLDIXDATA
	PUBLIC	?C?PILDXDATA
	PUBLIC	?C?PLDIPTR
	PUBLIC	?C?PILDPTR
	PUBLIC	?C?PLDIOPTR
	PUBLIC	?C?PILDOPTR

	RSEG  ?PR??C?PSTEP
?C?PLDIXDATA:
	CLR  	F0
	SJMP 	PSTEP_XDATA
?C?PILDXDATA:
	SETB 	F0
PSTEP_XDATA:
	MOV  	R3,#1
	SJMP 	PSTEP
?C?PLDIPTR:
	CLR  	F0
	SJMP 	PSTEP_PTR
?C?PILDPTR:
	SETB 	F0
PSTEP_PTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	PSTEP
?C?PLDIOPTR:
	CLR  	F0
	SJMP 	PSTEP_OPTR
?C?PILDOPTR:
	SETB 	F0
PSTEP_OPTR:
	PUSH 	ACC
	LCALL	?C?GPOFF
	POP  	ACC
; DPTR = the stored pointer (memory type R3), A (high) B (low) = the step, F0 = give the value
; after the step: the type byte is read, the address bytes go through the int step.
PSTEP:
	MOV  	R2,A
	LCALL	?C?GPRD
	MOV  	R1,A			; the stored pointer's type, for now
	INC  	DPTR
	MOV  	A,R2
	LCALL	?C?ISTEP
	MOV  	R2,A
	MOV  	A,R1
	MOV  	R3,A
	MOV  	R1,B
	RET  	
	END
