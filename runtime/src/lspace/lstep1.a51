; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
; ?C?LSTEP1: R4..R7 = 1, the step of the ...1 forms.
$NOMOD51

NAME	?C?LSTEP1

?PR??C?LSTEP1            SEGMENT CODE 
	PUBLIC	?C?LSTEP1

	RSEG  ?PR??C?LSTEP1
; R4..R7 = 1 (the step of the ...1 forms).
?C?LSTEP1:
	CLR  	A
	MOV  	R4,A
	MOV  	R5,A
	MOV  	R6,A
	MOV  	R7,#1
	RET  	
	END
