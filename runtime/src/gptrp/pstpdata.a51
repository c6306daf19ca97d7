; Generic-pointer values (3 bytes: memory type, high, low) loaded into and stored from R3, R2, R1:
; from IDATA (address R0), XDATA (DPTR), PDATA (R0), CODE (DPTR, loads only), through a generic
; pointer (?C?...PTR, pointer in R1..R3) or a generic pointer plus the offset in DPTR (?C?...OPTR).
$NOMOD51

NAME	?C?PSTPDATA

?PR??C?PSTPDATA          SEGMENT CODE 
	PUBLIC	?C?PSTPDATA

	RSEG  ?PR??C?PSTPDATA
?C?PSTPDATA:
	MOV  	A,R3
	MOVX 	@R0,A
	INC  	R0
	MOV  	A,R2
	MOVX 	@R0,A
	INC  	R0
	MOV  	A,R1
	MOVX 	@R0,A
	DEC  	R0
	DEC  	R0
	RET  	
	END
