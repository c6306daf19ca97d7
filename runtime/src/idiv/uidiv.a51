; Char and int division. Quotient and remainder come back together; the remainder takes the sign
; of the dividend (C truncates the quotient toward zero).
;   ?C?UIDIV  R6:R7 / R4:R5 unsigned: quotient in R6:R7, remainder in R4:R5.
$NOMOD51

NAME	?C?UIDIV

?PR??C?UIDIV             SEGMENT CODE 
	PUBLIC	?C?UIDIV

	RSEG  ?PR??C?UIDIV
?C?UIDIV:
	MOV  	A,R1
	PUSH 	ACC			; R1 is the bit counter, given back at the end
	MOV  	A,R4
	ORL  	A,R6
	JNZ  	UIDIV_WIDE
	MOV  	A,R5
	JZ   	UIDIV_WIDE		; a zero divisor takes the bit loop (defined result)
	MOV  	A,R7
	MOV  	B,R5
	DIV  	AB			; both fit a byte
	MOV  	R7,A
	MOV  	R5,B
	SJMP 	UIDIV_END
UIDIV_WIDE:
	MOV  	R1,#16
	MOV  	R0,#0			; remainder: B (high), R0 (low)
	MOV  	B,#0
UIDIV_LOOP:
	MOV  	A,R7			; shift dividend into remainder, quotient bits in at R7.0
	ADD  	A,R7
	MOV  	R7,A
	MOV  	A,R6
	RLC  	A
	MOV  	R6,A
	MOV  	A,R0
	RLC  	A
	MOV  	R0,A
	MOV  	A,B
	RLC  	A
	MOV  	B,A
	JC   	UIDIV_SUB		; 17 bits: above any divisor
	MOV  	A,R0
	SUBB 	A,R5
	MOV  	A,B
	SUBB 	A,R4
	JC   	UIDIV_NEXT
UIDIV_SUB:
	CLR  	C
	MOV  	A,R0
	SUBB 	A,R5
	MOV  	R0,A
	MOV  	A,B
	SUBB 	A,R4
	MOV  	B,A
	INC  	R7
UIDIV_NEXT:
	DJNZ 	R1,UIDIV_LOOP
	MOV  	R4,B
	MOV  	A,R0
	MOV  	R5,A
UIDIV_END:
	POP  	ACC
	MOV  	R1,A
	RET  	
	END
