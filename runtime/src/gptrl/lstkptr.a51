; Long (and float) loads and stores through generic pointers (R3 memory type, R2 high, R1 low; the
; ...OPTR forms add the offset in DPTR first). The value is in R4..R7 (R4 most significant).
;   ?C?LSTKPTR ?C?LSTKOPTR   stores the four bytes that follow the call (most significant first)
;                            and returns behind them; changes A, B, C, DPTR, R0, R4..R7
$NOMOD51

NAME	?C?LSTKPTR

?PR??C?LSTKPTR           SEGMENT CODE 
	EXTRN	CODE (?C?LDCONST)
	EXTRN	CODE (?C?LSTPTR)
	PUBLIC	?C?LSTKPTR

	RSEG  ?PR??C?LSTKPTR
?C?LSTKPTR:
	LCALL	?C?LDCONST
	LJMP 	?C?LSTPTR
	END
