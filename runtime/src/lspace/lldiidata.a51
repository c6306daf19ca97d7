; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
$NOMOD51

NAME	?C?LLDIIDATA

?PR??C?LLDIIDATA         SEGMENT CODE 
	EXTRN	CODE (?C?LSTEP8)
	EXTRN	CODE (?C?LSTEP1)
	PUBLIC	?C?LLDIIDATA
	PUBLIC	?C?LLDIIDATA1
	PUBLIC	?C?LLDIIDATA8

	RSEG  ?PR??C?LLDIIDATA
?C?LLDIIDATA8:
	LCALL	?C?LSTEP8
	SJMP 	?C?LLDIIDATA
?C?LLDIIDATA1:
	LCALL	?C?LSTEP1
?C?LLDIIDATA:
	INC  	R0
	INC  	R0
	INC  	R0
	CLR  	C
	MOV  	A,@R0
	XCH  	A,R7
	ADDC 	A,R7
	MOV  	@R0,A
	DEC  	R0
	MOV  	A,@R0
	XCH  	A,R6
	ADDC 	A,R6
	MOV  	@R0,A
	DEC  	R0
	MOV  	A,@R0
	XCH  	A,R5
	ADDC 	A,R5
	MOV  	@R0,A
	DEC  	R0
	MOV  	A,@R0
	XCH  	A,R4
	ADDC 	A,R4
	MOV  	@R0,A
	RET  	
	END
