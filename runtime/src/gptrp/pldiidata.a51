; The generic pointer (memory type, high, low) stored in IDATA (address R0) steps by A (high)
; and B (low), added to its address bytes: R3 R2 R1 = the pointer before the step. Changes A, C,
; R0, R1..R3.
$NOMOD51

NAME	?C?PLDIIDATA

?PR??C?PLDIIDATA           SEGMENT CODE 
	PUBLIC	?C?PLDIIDATA

	RSEG  ?PR??C?PLDIIDATA
?C?PLDIIDATA:
	MOV  	R2,A			; the step's high byte, for now
	MOV  	A,@R0			; the memory type
	MOV  	R3,A
	INC  	R0
	INC  	R0
	MOV  	A,@R0			; the low byte
	MOV  	R1,A
	ADD  	A,B
	MOV  	@R0,A
	DEC  	R0
	MOV  	A,@R0			; the high byte
	XCH  	A,R2
	ADDC 	A,R2
	MOV  	@R0,A
	RET  	
	END
