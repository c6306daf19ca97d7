; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LILDxDATA  pre-step: R4..R7 = the step in, the long after the step out
;   ...1 forms: the step is 1; ...8 forms: the step is A (signed byte); change A, C, R4..R7.
$NOMOD51

NAME	?C?LILDXDATA

?PR??C?LILDXDATA         SEGMENT CODE 
	EXTRN	CODE (?C?LSTEP8)
	EXTRN	CODE (?C?LSTEP1)
	EXTRN	CODE (?C?LLDIXDATA)
	EXTRN	CODE (?C?LLDXDATA)
	PUBLIC	?C?LILDXDATA
	PUBLIC	?C?LILDXDATA1
	PUBLIC	?C?LILDXDATA8

	RSEG  ?PR??C?LILDXDATA
?C?LILDXDATA8:
	LCALL	?C?LSTEP8
	SJMP 	?C?LILDXDATA
?C?LILDXDATA1:
	LCALL	?C?LSTEP1
?C?LILDXDATA:
	LCALL	?C?LLDIXDATA
	LJMP 	?C?LLDXDATA		; the value after the step, read back
	END
