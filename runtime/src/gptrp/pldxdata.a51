; Generic-pointer values (3 bytes: memory type, high, low) loaded into and stored from R3, R2, R1:
; from IDATA (address R0), XDATA (DPTR), PDATA (R0), CODE (DPTR, loads only), through a generic
; pointer (?C?...PTR, pointer in R1..R3) or a generic pointer plus the offset in DPTR (?C?...OPTR).
$NOMOD51

NAME	?C?PLDXDATA

?PR??C?PLDXDATA          SEGMENT CODE 
	PUBLIC	?C?PLDXDATA

	RSEG  ?PR??C?PLDXDATA
?C?PLDXDATA:
	PUSH 	DPL
	PUSH 	DPH
	MOVX 	A,@DPTR
	MOV  	R3,A
	INC  	DPTR
	MOVX 	A,@DPTR
	MOV  	R2,A
	INC  	DPTR
	MOVX 	A,@DPTR
	MOV  	R1,A
	POP  	DPH
	POP  	DPL
	RET  	
	END
