; Char and int division. Quotient and remainder come back together; the remainder takes the sign
; of the dividend (C truncates the quotient toward zero).
;   ?C?SCDIV  A / B signed chars: quotient in A, remainder in B.
;   ?C?UIDIV  R6:R7 / R4:R5 unsigned: quotient in R6:R7, remainder in R4:R5.
;   ?C?SIDIV  the same for signed ints; uses F0 for the sign of the quotient.
; An int division by zero gives the quotient 0FFFFH (its magnitude for ?C?SIDIV) and the dividend
; as remainder; a char division by zero gives what DIV AB gives.
$NOMOD51

NAME	IDIV

?PR?IDIV                 SEGMENT CODE 
	PUBLIC	?C?SCDIV
	PUBLIC	?C?UIDIV
	PUBLIC	?C?SIDIV

QUOTNEG	BIT	0D0H.6			; PSW.6 (auxiliary carry): DIV AB leaves it alone

	RSEG  ?PR?IDIV
?C?SCDIV:
	MOV  	C,ACC.7
	MOV  	F0,C			; F0: the remainder is negative
	JNB  	B.7,SCDIV1
	CPL  	C
SCDIV1:
	MOV  	QUOTNEG,C
	JNB  	ACC.7,SCDIV2
	CPL  	A
	INC  	A
SCDIV2:
	XCH  	A,B
	JNB  	ACC.7,SCDIV3
	CPL  	A
	INC  	A
SCDIV3:
	XCH  	A,B
	DIV  	AB
	JNB  	QUOTNEG,SCDIV4
	CPL  	A
	INC  	A
SCDIV4:
	JNB  	F0,SCDIV5
	XCH  	A,B
	CPL  	A
	INC  	A
	XCH  	A,B
SCDIV5:
	RET  	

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

?C?SIDIV:
	MOV  	A,R6
	PUSH 	ACC			; the dividend's sign is the remainder's
	XRL  	A,R4
	MOV  	C,ACC.7
	MOV  	F0,C			; F0: the quotient is negative
	MOV  	A,R6
	JNB  	ACC.7,SIDIV1
	CLR  	C
	CLR  	A
	SUBB 	A,R7
	MOV  	R7,A
	CLR  	A
	SUBB 	A,R6
	MOV  	R6,A
SIDIV1:
	MOV  	A,R4
	JNB  	ACC.7,SIDIV2
	CLR  	C
	CLR  	A
	SUBB 	A,R5
	MOV  	R5,A
	CLR  	A
	SUBB 	A,R4
	MOV  	R4,A
SIDIV2:
	LCALL	?C?UIDIV
	JNB  	F0,SIDIV3
	CLR  	C
	CLR  	A
	SUBB 	A,R7
	MOV  	R7,A
	CLR  	A
	SUBB 	A,R6
	MOV  	R6,A
SIDIV3:
	POP  	ACC
	JNB  	ACC.7,SIDIV4
	CLR  	C
	CLR  	A
	SUBB 	A,R5
	MOV  	R5,A
	CLR  	A
	SUBB 	A,R4
	MOV  	R4,A
SIDIV4:
	RET  	
	END
