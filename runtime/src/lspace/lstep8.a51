; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
; ?C?LSTEP8: R4..R7 = A sign-extended, the step of the ...8 forms.
$NOMOD51

NAME	?C?LSTEP8

?PR??C?LSTEP8            SEGMENT CODE 
	PUBLIC	?C?LSTEP8

	RSEG  ?PR??C?LSTEP8
; R4..R7 = A sign-extended (the step of the ...8 forms).
?C?LSTEP8:
	MOV  	R7,A
	RLC  	A
	SUBB 	A,ACC
	MOV  	R6,A
	MOV  	R5,A
	MOV  	R4,A
	RET  	
	END
