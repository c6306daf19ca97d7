; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LSTIDATA ?C?LSTXDATA ?C?LSTPDATA                   store R4..R7; change A
$NOMOD51

NAME	?C?LSTPDATA

?PR??C?LSTPDATA          SEGMENT CODE 
	PUBLIC	?C?LSTPDATA

	RSEG  ?PR??C?LSTPDATA
?C?LSTPDATA:
	MOV  	A,R4
	MOVX 	@R0,A
	INC  	R0
	MOV  	A,R5
	MOVX 	@R0,A
	INC  	R0
	MOV  	A,R6
	MOVX 	@R0,A
	INC  	R0
	MOV  	A,R7
	MOVX 	@R0,A
	DEC  	R0
	DEC  	R0
	DEC  	R0
	RET  	
	END
