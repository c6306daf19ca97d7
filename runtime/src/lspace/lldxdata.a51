; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LLDIDATA ?C?LLDXDATA ?C?LLDPDATA ?C?LLDCODE        R4..R7 = the long; change A, R4..R7
$NOMOD51

NAME	?C?LLDXDATA

?PR??C?LLDXDATA          SEGMENT CODE 
	PUBLIC	?C?LLDXDATA

	RSEG  ?PR??C?LLDXDATA
?C?LLDXDATA:
	PUSH 	DPL
	PUSH 	DPH
	MOVX 	A,@DPTR
	MOV  	R4,A
	INC  	DPTR
	MOVX 	A,@DPTR
	MOV  	R5,A
	INC  	DPTR
	MOVX 	A,@DPTR
	MOV  	R6,A
	INC  	DPTR
	MOVX 	A,@DPTR
	MOV  	R7,A
	POP  	DPH
	POP  	DPL
	RET  	
	END
