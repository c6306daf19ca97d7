; Float loads with a step (f++ and the like): the step, a float, is in R4..R7 and is added with
; ?C?FPADD to the float in memory; R4..R7 = the float before (?C?FLDI..., post-step) or after
; (?C?FILD..., pre-step) the step. The float is reached through a generic pointer (R1..R3; OPTR:
; plus the offset in DPTR) or in IDATA (address R0), XDATA (DPTR), PDATA (R0, page in P2).
;   ?C?FLDIPTR ?C?FILDPTR ?C?FLDIOPTR ?C?FILDOPTR ?C?FLDIIDATA ?C?FILDIDATA ?C?FLDIXDATA
;   ?C?FILDXDATA ?C?FLDIPDATA ?C?FILDPDATA      change A, B, C, F0, DPTR, R0..R7
$NOMOD51

NAME	FPSTEP

?PR?FPSTEP               SEGMENT CODE 
	EXTRN	CODE (?C?FPADD)
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?GPWR)
	EXTRN	CODE (?C?GPOFF)
	PUBLIC	?C?FLDIPTR
	PUBLIC	?C?FILDPTR
	PUBLIC	?C?FLDIOPTR
	PUBLIC	?C?FILDOPTR
	PUBLIC	?C?FLDIIDATA
	PUBLIC	?C?FILDIDATA
	PUBLIC	?C?FLDIXDATA
	PUBLIC	?C?FILDXDATA
	PUBLIC	?C?FLDIPDATA
	PUBLIC	?C?FILDPDATA

	RSEG  ?PR?FPSTEP
?C?FLDIPTR:
	CLR  	A
	SJMP 	STEP_PTR
?C?FILDPTR:
	MOV  	A,#1
STEP_PTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	FSTEP
?C?FLDIOPTR:
	CLR  	A
	SJMP 	STEP_OPTR
?C?FILDOPTR:
	MOV  	A,#1
STEP_OPTR:
	PUSH 	ACC
	LCALL	?C?GPOFF
	POP  	ACC
	SJMP 	FSTEP
?C?FLDIIDATA:
	CLR  	A
	SJMP 	STEP_IDATA
?C?FILDIDATA:
	MOV  	A,#1
STEP_IDATA:
	MOV  	R3,#0
	MOV  	DPL,R0
	SJMP 	FSTEP
?C?FLDIPDATA:
	CLR  	A
	SJMP 	STEP_PDATA
?C?FILDPDATA:
	MOV  	A,#1
STEP_PDATA:
	MOV  	R3,#0FEH
	MOV  	DPL,R0
	SJMP 	FSTEP
?C?FLDIXDATA:
	CLR  	A
	SJMP 	STEP_XDATA
?C?FILDXDATA:
	MOV  	A,#1
STEP_XDATA:
	MOV  	R3,#1

; DPTR = the float (memory type R3), R4..R7 = the step, A = 1 to give the value after the step.
FSTEP:
	PUSH 	ACC			; what to give back
	PUSH 	DPL
	PUSH 	DPH
	MOV  	A,R3
	PUSH 	ACC			; the memory type
	LCALL	?C?GPRD			; the float into R0..R3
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
	PUSH 	ACC			; and a copy on the stack
	MOV  	A,R1
	PUSH 	ACC
	MOV  	A,R2
	PUSH 	ACC
	MOV  	A,R3
	PUSH 	ACC
	LCALL	?C?FPADD		; R4..R7 = the value after the step
	POP  	B			; the value before: R0 R1 R2 B
	POP  	ACC
	MOV  	R2,A
	POP  	ACC
	MOV  	R1,A
	POP  	ACC
	MOV  	R0,A
	POP  	ACC
	MOV  	R3,A
	POP  	DPH
	POP  	DPL
	MOV  	A,R4			; store the value after the step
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
	POP  	ACC
	JNZ  	FSTEP_END
	MOV  	A,R0			; post-step: give back the value before
	MOV  	R4,A
	MOV  	A,R1
	MOV  	R5,A
	MOV  	A,R2
	MOV  	R6,A
	MOV  	R7,B
FSTEP_END:
	RET  	
	END
