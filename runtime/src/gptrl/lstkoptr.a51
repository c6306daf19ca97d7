; Long (and float) loads and stores through generic pointers (R3 memory type, R2 high, R1 low; the
; ...OPTR forms add the offset in DPTR first). The value is in R4..R7 (R4 most significant).
;   ?C?LSTKPTR ?C?LSTKOPTR   stores the four bytes that follow the call (most significant first)
;                            and returns behind them; changes A, B, C, DPTR, R0, R4..R7
$NOMOD51

NAME	?C?LSTKOPTR

?PR??C?LSTKOPTR          SEGMENT CODE 
	EXTRN	CODE (?C?LDCONST)
	EXTRN	CODE (?C?LSTOPTR)
	PUBLIC	?C?LSTKOPTR

	RSEG  ?PR??C?LSTKOPTR
?C?LSTKOPTR:
	MOV  	R0,DPL
	MOV  	B,DPH
	LCALL	?C?LDCONST
	LJMP 	?C?LSTOPTR
	END
