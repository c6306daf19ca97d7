; The generic pointer (memory type, high, low) stored in IDATA (address R0) steps by A (high)
; and B (low), added to its address bytes: R3 R2 R1 = the pointer after the step. Changes A, C,
; R0, R1..R3.
$NOMOD51

NAME	?C?PILDIDATA

?PR??C?PILDIDATA           SEGMENT CODE 
	PUBLIC	?C?PILDIDATA

	RSEG  ?PR??C?PILDIDATA
?C?PILDIDATA:
	MOV  	R2,A			; the step's high byte, for now
	MOV  	A,@R0			; the memory type
	MOV  	R3,A
	INC  	R0
	INC  	R0
	MOV  	A,@R0			; the low byte
	ADD  	A,B
	MOV  	@R0,A
	MOV  	R1,A
	DEC  	R0
	MOV  	A,@R0			; the high byte
	ADDC 	A,R2
	MOV  	@R0,A
	MOV  	R2,A
	RET  	
	END
