; Generic-pointer values (3 bytes: memory type, high, low) loaded into and stored from R3, R2, R1:
; from IDATA (address R0), XDATA (DPTR), PDATA (R0), CODE (DPTR, loads only), through a generic
; pointer (?C?...PTR, pointer in R1..R3) or a generic pointer plus the offset in DPTR (?C?...OPTR).
$NOMOD51

NAME	?C?PLDPTR

?PR??C?PLDPTR            SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	PUBLIC	?C?PLDPTR
	PUBLIC	?C?PLDOPTR

	RSEG  ?PR??C?PLDPTR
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
	END
