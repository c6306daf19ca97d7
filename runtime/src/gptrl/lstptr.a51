; Long (and float) loads and stores through generic pointers (R3 memory type, R2 high, R1 low; the
; ...OPTR forms add the offset in DPTR first). The value is in R4..R7 (R4 most significant).
;   ?C?LSTPTR  ?C?LSTOPTR    stores R4..R7; changes A, C, DPTR
$NOMOD51

NAME	?C?LSTPTR

?PR??C?LSTPTR            SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPWR)
	PUBLIC	?C?LSTPTR
	PUBLIC	?C?LSTOPTR

	RSEG  ?PR??C?LSTPTR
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
	END
