; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LLDIDATA ?C?LLDXDATA ?C?LLDPDATA ?C?LLDCODE        R4..R7 = the long; change A, R4..R7
$NOMOD51

NAME	?C?LLDIDATA

?PR??C?LLDIDATA          SEGMENT CODE 
	PUBLIC	?C?LLDIDATA

	RSEG  ?PR??C?LLDIDATA
?C?LLDIDATA:
	MOV  	A,@R0
	MOV  	R4,A
	INC  	R0
	MOV  	A,@R0
	MOV  	R5,A
	INC  	R0
	MOV  	A,@R0
	MOV  	R6,A
	INC  	R0
	MOV  	A,@R0
	MOV  	R7,A
	DEC  	R0
	DEC  	R0
	DEC  	R0
	RET  	
	END
