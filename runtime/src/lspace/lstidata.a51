; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LSTIDATA ?C?LSTXDATA ?C?LSTPDATA                   store R4..R7; change A
$NOMOD51

NAME	?C?LSTIDATA

?PR??C?LSTIDATA          SEGMENT CODE 
	PUBLIC	?C?LSTIDATA

	RSEG  ?PR??C?LSTIDATA
?C?LSTIDATA:
	MOV  	A,R4
	MOV  	@R0,A
	INC  	R0
	MOV  	A,R5
	MOV  	@R0,A
	INC  	R0
	MOV  	A,R6
	MOV  	@R0,A
	INC  	R0
	MOV  	A,R7
	MOV  	@R0,A
	DEC  	R0
	DEC  	R0
	DEC  	R0
	RET  	
	END
