; Long (and float) loads and stores through generic pointers (R3 memory type, R2 high, R1 low; the
; ...OPTR forms add the offset in DPTR first). The value is in R4..R7 (R4 most significant).
;   ?C?LLDPTR0 ?C?LLDOPTR0   R0..R3 = the long (the pointer is used up); changes A, C, DPTR, R0..R3
$NOMOD51

NAME	?C?LLDPTR0

?PR??C?LLDPTR0           SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	PUBLIC	?C?LLDPTR0
	PUBLIC	?C?LLDOPTR0

	RSEG  ?PR??C?LLDPTR0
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
	END
