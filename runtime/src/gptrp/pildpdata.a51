; The generic pointer (memory type, high, low) stored in PDATA (address R0, page P2) steps by A
; (high) and B (low), added to its address bytes: R3 R2 R1 = the pointer after the step. Changes A,
; C, R0, R1..R3.
$NOMOD51

NAME	?C?PILDPDATA

?PR??C?PILDPDATA           SEGMENT CODE 
	PUBLIC	?C?PILDPDATA

	RSEG  ?PR??C?PILDPDATA
?C?PILDPDATA:
	MOV  	R2,A			; the step's high byte, for now
	MOVX 	A,@R0			; the memory type
	MOV  	R3,A
	INC  	R0
	INC  	R0
	MOVX 	A,@R0			; the low byte
	ADD  	A,B
	MOVX 	@R0,A
	MOV  	R1,A
	DEC  	R0
	MOVX 	A,@R0			; the high byte
	ADDC 	A,R2
	MOVX 	@R0,A
	MOV  	R2,A
	RET  	
	END
