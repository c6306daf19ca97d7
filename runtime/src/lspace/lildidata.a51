; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LILDxDATA  pre-step: R4..R7 = the step in, the long after the step out
;   ...1 forms: the step is 1; ...8 forms: the step is A (signed byte); change A, C, R4..R7.
$NOMOD51

NAME	?C?LILDIDATA

?PR??C?LILDIDATA         SEGMENT CODE 
	EXTRN	CODE (?C?LSTEP8)
	EXTRN	CODE (?C?LSTEP1)
	EXTRN	CODE (?C?LLDIIDATA)
	EXTRN	CODE (?C?LLDIDATA)
	PUBLIC	?C?LILDIDATA
	PUBLIC	?C?LILDIDATA1
	PUBLIC	?C?LILDIDATA8

	RSEG  ?PR??C?LILDIDATA
?C?LILDIDATA8:
	LCALL	?C?LSTEP8
	SJMP 	?C?LILDIDATA
?C?LILDIDATA1:
	LCALL	?C?LSTEP1
?C?LILDIDATA:
	LCALL	?C?LLDIIDATA
	LJMP 	?C?LLDIDATA		; the value after the step, read back
	END
