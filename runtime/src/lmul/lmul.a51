; Long multiplication, the low 32 bits of the product (the same bits for signed and unsigned):
;   ?C?LMUL   R4..R7 = R4..R7 * R0..R3
; Change A, B, C, OV and R0..R7.
$NOMOD51

NAME	?C?LMUL

?PR??C?LMUL              SEGMENT CODE 
	PUBLIC	?C?LMUL

	RSEG  ?PR??C?LMUL
; Byte i of the left operand (R7 = byte 0) times byte j of the right one (R3 = byte 0) adds at
; byte i + j; the products are summed from weight 3 down, so that each input register is free once
; its last product is taken: R4 holds byte 3 of the sum, R0 byte 2, R1 byte 1, R7 byte 0.
?C?LMUL:
	MOV  	A,R4			; weight 3: low bytes only
	MOV  	B,R3
	MUL  	AB
	MOV  	R4,A
	MOV  	A,R5
	MOV  	B,R2
	MUL  	AB
	ADD  	A,R4
	MOV  	R4,A
	MOV  	A,R6
	MOV  	B,R1
	MUL  	AB
	ADD  	A,R4
	MOV  	R4,A
	MOV  	A,R7
	MOV  	B,R0
	MUL  	AB
	ADD  	A,R4
	MOV  	R4,A
	MOV  	A,R5			; weight 2
	MOV  	B,R3
	MUL  	AB
	MOV  	R0,A
	MOV  	A,B
	ADD  	A,R4
	MOV  	R4,A
	MOV  	A,R6
	MOV  	B,R2
	MUL  	AB
	ADD  	A,R0
	MOV  	R0,A
	MOV  	A,B
	ADDC 	A,R4
	MOV  	R4,A
	MOV  	A,R7
	MOV  	B,R1
	MUL  	AB
	ADD  	A,R0
	MOV  	R0,A
	MOV  	A,B
	ADDC 	A,R4
	MOV  	R4,A
	MOV  	A,R6			; weight 1
	MOV  	B,R3
	MUL  	AB
	MOV  	R1,A
	MOV  	A,B
	ADD  	A,R0
	MOV  	R0,A
	CLR  	A
	ADDC 	A,R4
	MOV  	R4,A
	MOV  	A,R7
	MOV  	B,R2
	MUL  	AB
	ADD  	A,R1
	MOV  	R1,A
	MOV  	A,B
	ADDC 	A,R0
	MOV  	R0,A
	CLR  	A
	ADDC 	A,R4
	MOV  	R4,A
	MOV  	A,R7			; weight 0
	MOV  	B,R3
	MUL  	AB
	MOV  	R7,A
	MOV  	A,B
	ADD  	A,R1
	MOV  	R6,A
	CLR  	A
	ADDC 	A,R0
	MOV  	R5,A
	CLR  	A
	ADDC 	A,R4
	MOV  	R4,A
	RET  	
	END
