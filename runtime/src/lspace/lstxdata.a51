; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LSTIDATA ?C?LSTXDATA ?C?LSTPDATA                   store R4..R7; change A
$NOMOD51

NAME	?C?LSTXDATA

?PR??C?LSTXDATA          SEGMENT CODE 
	PUBLIC	?C?LSTXDATA

	RSEG  ?PR??C?LSTXDATA
?C?LSTXDATA:
	PUSH 	DPL
	PUSH 	DPH
	MOV  	A,R4
	MOVX 	@DPTR,A
	INC  	DPTR
	MOV  	A,R5
	MOVX 	@DPTR,A
	INC  	DPTR
	MOV  	A,R6
	MOVX 	@DPTR,A
	INC  	DPTR
	MOV  	A,R7
	MOVX 	@DPTR,A
	POP  	DPH
	POP  	DPL
	RET  	
	END
