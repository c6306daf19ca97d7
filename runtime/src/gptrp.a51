; Generic-pointer values (3 bytes: memory type, high, low) loaded into and stored from R3, R2, R1:
; from IDATA (address R0), XDATA (DPTR), PDATA (R0), CODE (DPTR, loads only), through a generic
; pointer (?C?...PTR, pointer in R1..R3) or a generic pointer plus the offset in DPTR (?C?...OPTR).
;   ?C?PLDxxx     R3 R2 R1 = the pointer; the address register kept; change A (and DPTR for the
;                 PTR/OPTR forms)
;   ?C?PSTxDATA   stores R3 R2 R1; address register kept; change A
;   ?C?PSTPTR ?C?PSTOPTR   the target is R1..R3 (plus DPTR); the value was pushed before the call
;                 (PUSH R3, R2, R1 in that order): the routine stores it and removes those 3 bytes
;                 from the stack. Change A, B, C, DPTR, R0..R3
;   ?C?PSTPTRR    the value is in R1..R3 and the target pointer was pushed (type, high, low in
;                 that order): the routine stores and removes those 3 bytes. Change A, B, C,
;                 DPTR, R0, R3 (R3 becomes the target's type)
;   ?C?PLDIxxx ?C?PILDxxx   step in A (high) and B (low), added to the pointer's address bytes:
;                 R3 R2 R1 = the pointer before (PLDI) or after (PILD) the step. Change A, B, C, F0,
;                 R0, DPTR, R1..R3
$NOMOD51

NAME	GPTRP

?PR?GPTRP                SEGMENT CODE 
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?GPWR)
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?DPDEC)
	EXTRN	CODE (?C?ISTEP)
	PUBLIC	?C?PLDIDATA
	PUBLIC	?C?PLDXDATA
	PUBLIC	?C?PLDPDATA
	PUBLIC	?C?PLDCODE
	PUBLIC	?C?PLDPTR
	PUBLIC	?C?PLDOPTR
	PUBLIC	?C?PSTIDATA
	PUBLIC	?C?PSTXDATA
	PUBLIC	?C?PSTPDATA
	PUBLIC	?C?PSTPTR
	PUBLIC	?C?PSTOPTR
	PUBLIC	?C?PSTPTRR
	PUBLIC	?C?PLDIIDATA
	PUBLIC	?C?PILDIDATA
	PUBLIC	?C?PLDIXDATA
	PUBLIC	?C?PILDXDATA
	PUBLIC	?C?PLDIPDATA
	PUBLIC	?C?PILDPDATA
	PUBLIC	?C?PLDIPTR
	PUBLIC	?C?PILDPTR
	PUBLIC	?C?PLDIOPTR
	PUBLIC	?C?PILDOPTR

	RSEG  ?PR?GPTRP
?C?PLDIDATA:
	MOV  	A,@R0
	MOV  	R3,A
	INC  	R0
	MOV  	A,@R0
	MOV  	R2,A
	INC  	R0
	MOV  	A,@R0
	MOV  	R1,A
	DEC  	R0
	DEC  	R0
	RET  	

?C?PSTIDATA:
	MOV  	A,R3
	MOV  	@R0,A
	INC  	R0
	MOV  	A,R2
	MOV  	@R0,A
	INC  	R0
	MOV  	A,R1
	MOV  	@R0,A
	DEC  	R0
	DEC  	R0
	RET  	

?C?PLDPDATA:
	MOVX 	A,@R0
	MOV  	R3,A
	INC  	R0
	MOVX 	A,@R0
	MOV  	R2,A
	INC  	R0
	MOVX 	A,@R0
	MOV  	R1,A
	DEC  	R0
	DEC  	R0
	RET  	

?C?PSTPDATA:
	MOV  	A,R3
	MOVX 	@R0,A
	INC  	R0
	MOV  	A,R2
	MOVX 	@R0,A
	INC  	R0
	MOV  	A,R1
	MOVX 	@R0,A
	DEC  	R0
	DEC  	R0
	RET  	

?C?PLDXDATA:
	PUSH 	DPL
	PUSH 	DPH
	MOVX 	A,@DPTR
	MOV  	R3,A
	INC  	DPTR
	MOVX 	A,@DPTR
	MOV  	R2,A
	INC  	DPTR
	MOVX 	A,@DPTR
	MOV  	R1,A
	POP  	DPH
	POP  	DPL
	RET  	

?C?PSTXDATA:
	PUSH 	DPL
	PUSH 	DPH
	MOV  	A,R3
	MOVX 	@DPTR,A
	INC  	DPTR
	MOV  	A,R2
	MOVX 	@DPTR,A
	INC  	DPTR
	MOV  	A,R1
	MOVX 	@DPTR,A
	POP  	DPH
	POP  	DPL
	RET  	

?C?PLDCODE:
	CLR  	A
	MOVC 	A,@A+DPTR
	MOV  	R3,A
	MOV  	A,#1
	MOVC 	A,@A+DPTR
	MOV  	R2,A
	MOV  	A,#2
	MOVC 	A,@A+DPTR
	MOV  	R1,A
	RET  	

?C?PLDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	PLD
?C?PLDOPTR:
	LCALL	?C?GPOFF
PLD:
	LCALL	?C?GPRD
	PUSH 	ACC
	INC  	DPTR
	LCALL	?C?GPRD
	PUSH 	ACC
	INC  	DPTR
	LCALL	?C?GPRD
	MOV  	R1,A
	POP  	ACC
	MOV  	R2,A
	POP  	ACC
	MOV  	R3,A
	RET  	

?C?PSTPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	PST
?C?PSTOPTR:
	LCALL	?C?GPOFF
; DPTR = the target (memory type R3); the value is on the stack under the return address.
PST:
	POP  	ACC			; the return address, kept in R0 (high) and B (low)
	MOV  	R0,A
	POP  	B
	INC  	DPTR
	INC  	DPTR
	POP  	ACC			; the value's low byte
	LCALL	?C?GPWR
	LCALL	?C?DPDEC
	POP  	ACC			; high byte
	LCALL	?C?GPWR
	LCALL	?C?DPDEC
	POP  	ACC			; memory type
	LCALL	?C?GPWR
RETURN_R0B:
	PUSH 	B
	MOV  	A,R0
	PUSH 	ACC
	RET  	

?C?PSTPTRR:
	POP  	ACC
	MOV  	R0,A
	POP  	B
	POP  	DPL			; the target pointer
	POP  	DPH
	POP  	ACC
	XCH  	A,R3			; R3 = the target's type, A = the value's
	LCALL	?C?GPWR
	INC  	DPTR
	MOV  	A,R2
	LCALL	?C?GPWR
	INC  	DPTR
	MOV  	A,R1
	LCALL	?C?GPWR
	SJMP 	RETURN_R0B

?C?PLDIIDATA:
	CLR  	F0
	SJMP 	PSTEP_IDATA
?C?PILDIDATA:
	SETB 	F0
PSTEP_IDATA:
	MOV  	DPL,R0
	MOV  	R3,#0
	SJMP 	PSTEP
?C?PLDIPDATA:
	CLR  	F0
	SJMP 	PSTEP_PDATA
?C?PILDPDATA:
	SETB 	F0
PSTEP_PDATA:
	MOV  	DPL,R0
	MOV  	R3,#0FEH
	SJMP 	PSTEP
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
