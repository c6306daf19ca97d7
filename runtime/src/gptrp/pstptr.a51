; Generic-pointer values (3 bytes: memory type, high, low) loaded into and stored from R3, R2, R1:
; from IDATA (address R0), XDATA (DPTR), PDATA (R0), CODE (DPTR, loads only), through a generic
; pointer (?C?...PTR, pointer in R1..R3) or a generic pointer plus the offset in DPTR (?C?...OPTR).
;   ?C?PSTPTR ?C?PSTOPTR   the target is R1..R3 (plus DPTR); the value was pushed before the call
;                 (PUSH R3, R2, R1 in that order): the routine stores it and removes those 3 bytes
;                 from the stack. Change A, B, C, DPTR, R0..R3
;   ?C?PSTPTRR    the value is in R1..R3 and the target pointer was pushed (type, high, low in
;                 that order): the routine stores and removes those 3 bytes. Change A, B, C,
;                 DPTR, R0, R3 (R3 becomes the target's type)
$NOMOD51

NAME	?C?PSTPTR

?PR??C?PSTPTR            SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPWR)
	EXTRN	CODE (?C?DPDEC)
	PUBLIC	?C?PSTPTR
	PUBLIC	?C?PSTOPTR
	PUBLIC	?C?PSTPTRR

	RSEG  ?PR??C?PSTPTR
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
	END
