; Char and int division. Quotient and remainder come back together; the remainder takes the sign
; of the dividend (C truncates the quotient toward zero).
;   ?C?SIDIV  the same for signed ints; uses F0 for the sign of the quotient.
; An int division by zero gives the quotient 0FFFFH (its magnitude for ?C?SIDIV) and the dividend
; as remainder; a char division by zero gives what DIV AB gives.
$NOMOD51

NAME	?C?SIDIV

?PR??C?SIDIV             SEGMENT CODE 
	EXTRN	CODE (?C?UIDIV)
	PUBLIC	?C?SIDIV

	RSEG  ?PR??C?SIDIV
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
