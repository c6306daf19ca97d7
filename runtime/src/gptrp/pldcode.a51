; Generic-pointer values (3 bytes: memory type, high, low) loaded into and stored from R3, R2, R1:
; from IDATA (address R0), XDATA (DPTR), PDATA (R0), CODE (DPTR, loads only), through a generic
; pointer (?C?...PTR, pointer in R1..R3) or a generic pointer plus the offset in DPTR (?C?...OPTR).
$NOMOD51

NAME	?C?PLDCODE

?PR??C?PLDCODE           SEGMENT CODE 
	PUBLIC	?C?PLDCODE

	RSEG  ?PR??C?PLDCODE
?C?PLDCODE:
	CLR  	A
	MOVC 	A,@A+DPTR
	MOV  	R3,A
	MOV  	A,#1
	MOVC 	A,@A+DPTR
	MOV  	R2,A
	MOV  	A,#2
	MOVC 	A,@A+DPTR
	MOV  	R1,A
	RET  	
	END
