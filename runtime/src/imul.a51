; Int multiplication: R6:R7 = R6:R7 * R4:R5, the low 16 bits of the product (the same bits for
; signed and unsigned operands).
$NOMOD51

NAME	IMUL

?PR?IMUL                 SEGMENT CODE 
	PUBLIC	?C?IMUL

	RSEG  ?PR?IMUL
?C?IMUL:
	MOV  	A,R7
	MOV  	B,R5
	MUL  	AB			; low * low: both bytes count
	MOV  	R0,B
	XCH  	A,R7			; R7 = low byte of the product
	MOV  	B,R4
	MUL  	AB			; low(left) * high(right): low byte counts
	ADD  	A,R0
	MOV  	R0,A
	MOV  	A,R6
	MOV  	B,R5
	MUL  	AB			; high(left) * low(right): low byte counts
	ADD  	A,R0
	MOV  	R6,A
	RET  	
	END
