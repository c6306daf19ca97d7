; Generic-pointer values (3 bytes: memory type, high, low) loaded into and stored from R3, R2, R1:
; from IDATA (address R0), XDATA (DPTR), PDATA (R0), CODE (DPTR, loads only), through a generic
; pointer (?C?...PTR, pointer in R1..R3) or a generic pointer plus the offset in DPTR (?C?...OPTR).
$NOMOD51

NAME	?C?PSTXDATA

?PR??C?PSTXDATA          SEGMENT CODE 
	PUBLIC	?C?PSTXDATA

	RSEG  ?PR??C?PSTXDATA
?C?PSTXDATA:
	PUSH 	DPL
	PUSH 	DPH
	MOV  	A,R3
	MOVX 	@DPTR,A
	INC  	DPTR
	MOV  	A,R2
	MOVX 	@DPTR,A
	INC  	DPTR
	MOV  	A,R1
	MOVX 	@DPTR,A
	POP  	DPH
	POP  	DPL
	RET  	
	END
