; Long (and float) loads and stores through generic pointers (R3 memory type, R2 high, R1 low; the
; ...OPTR forms add the offset in DPTR first). The value is in R4..R7 (R4 most significant).
;   ?C?LLDPTR  ?C?LLDOPTR    R4..R7 = the long; changes A, C, DPTR, R4..R7
$NOMOD51

NAME	?C?LLDPTR

?PR??C?LLDPTR            SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	PUBLIC	?C?LLDPTR
	PUBLIC	?C?LLDOPTR

	RSEG  ?PR??C?LLDPTR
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
	END
