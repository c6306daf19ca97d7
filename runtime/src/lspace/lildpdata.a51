; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LILDxDATA  pre-step: R4..R7 = the step in, the long after the step out
;   ...1 forms: the step is 1; ...8 forms: the step is A (signed byte); change A, C, R4..R7.
$NOMOD51

NAME	?C?LILDPDATA

?PR??C?LILDPDATA         SEGMENT CODE 
	EXTRN	CODE (?C?LSTEP8)
	EXTRN	CODE (?C?LSTEP1)
	EXTRN	CODE (?C?LLDIPDATA)
	EXTRN	CODE (?C?LLDPDATA)
	PUBLIC	?C?LILDPDATA
	PUBLIC	?C?LILDPDATA1
	PUBLIC	?C?LILDPDATA8

	RSEG  ?PR??C?LILDPDATA
?C?LILDPDATA8:
	LCALL	?C?LSTEP8
	SJMP 	?C?LILDPDATA
?C?LILDPDATA1:
	LCALL	?C?LSTEP1
?C?LILDPDATA:
	LCALL	?C?LLDIPDATA
	LJMP 	?C?LLDPDATA		; the value after the step, read back
	END
