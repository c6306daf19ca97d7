; Long division: R4..R7 / R0..R3, quotient in R4..R7, remainder in R0..R3 (the remainder takes
; the sign of the dividend; C truncates the quotient toward zero).
;   ?C?ULDIV  unsigned; changes A, B, C, DPH and R0..R7; 4 bytes of stack for the divisor
$NOMOD51

NAME	?C?ULDIV

SP	DATA	081H

?PR??C?ULDIV             SEGMENT CODE 
	PUBLIC	?C?ULDIV

	RSEG  ?PR??C?ULDIV
; The divisor goes to the stack and is read through R1; the remainder grows in R0 DPH R2 R3 as the
; dividend shifts out of R4..R7 and the quotient bits shift in at R7.0; B counts the 32 steps.
?C?ULDIV:
	MOV  	A,R0
	PUSH 	ACC
	MOV  	A,R1
	PUSH 	ACC
	MOV  	A,R2
	PUSH 	ACC
	MOV  	A,R3
	PUSH 	ACC			; the divisor's low byte is at SP
	CLR  	A
	MOV  	R0,A
	MOV  	DPH,A
	MOV  	R2,A
	MOV  	R3,A
	MOV  	B,#32
ULDIV_LOOP:
	MOV  	A,R7
	ADD  	A,R7
	MOV  	R7,A
	MOV  	A,R6
	RLC  	A
	MOV  	R6,A
	MOV  	A,R5
	RLC  	A
	MOV  	R5,A
	MOV  	A,R4
	RLC  	A
	MOV  	R4,A
	MOV  	A,R3
	RLC  	A
	MOV  	R3,A
	MOV  	A,R2
	RLC  	A
	MOV  	R2,A
	MOV  	A,DPH
	RLC  	A
	MOV  	DPH,A
	MOV  	A,R0
	RLC  	A
	MOV  	R0,A
	MOV  	R1,SP
	JC   	ULDIV_SUB		; 33 bits: above any divisor
	MOV  	A,R3
	SUBB 	A,@R1
	DEC  	R1
	MOV  	A,R2
	SUBB 	A,@R1
	DEC  	R1
	MOV  	A,DPH
	SUBB 	A,@R1
	DEC  	R1
	MOV  	A,R0
	SUBB 	A,@R1
	JC   	ULDIV_NEXT
	MOV  	R1,SP
ULDIV_SUB:
	CLR  	C
	MOV  	A,R3
	SUBB 	A,@R1
	MOV  	R3,A
	DEC  	R1
	MOV  	A,R2
	SUBB 	A,@R1
	MOV  	R2,A
	DEC  	R1
	MOV  	A,DPH
	SUBB 	A,@R1
	MOV  	DPH,A
	DEC  	R1
	MOV  	A,R0
	SUBB 	A,@R1
	MOV  	R0,A
	INC  	R7
ULDIV_NEXT:
	DJNZ 	B,ULDIV_LOOP
	POP  	ACC
	POP  	ACC
	POP  	ACC
	POP  	ACC
	MOV  	R1,DPH
	RET  	
	END
