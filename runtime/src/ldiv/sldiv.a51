; Long division: R4..R7 / R0..R3, quotient in R4..R7, remainder in R0..R3 (the remainder takes
; the sign of the dividend; C truncates the quotient toward zero).
;   ?C?SLDIV  signed; also F0 (sign of the quotient) and one more byte of stack
; A division by zero gives the quotient 0FFFFFFFFH (its magnitude for ?C?SLDIV) and the dividend
; as remainder.
$NOMOD51

NAME	?C?SLDIV

?PR??C?SLDIV             SEGMENT CODE 
	EXTRN	CODE (?C?LNEG)
	EXTRN	CODE (?C?ULDIV)
	PUBLIC	?C?SLDIV

	RSEG  ?PR??C?SLDIV
?C?SLDIV:
	MOV  	A,R4
	PUSH 	ACC			; the dividend's sign is the remainder's
	XRL  	A,R0
	MOV  	C,ACC.7
	MOV  	F0,C			; F0: the quotient is negative
	MOV  	A,R4
	JNB  	ACC.7,SLDIV1
	LCALL	?C?LNEG
SLDIV1:
	MOV  	A,R0
	JNB  	ACC.7,SLDIV2
	LCALL	NEGR0R3
SLDIV2:
	LCALL	?C?ULDIV
	JNB  	F0,SLDIV3
	LCALL	?C?LNEG
SLDIV3:
	POP  	ACC
	JNB  	ACC.7,SLDIV4
	LJMP 	NEGR0R3
SLDIV4:
	RET  	

NEGR0R3:
	CLR  	C
	CLR  	A
	SUBB 	A,R3
	MOV  	R3,A
	CLR  	A
	SUBB 	A,R2
	MOV  	R2,A
	CLR  	A
	SUBB 	A,R1
	MOV  	R1,A
	CLR  	A
	SUBB 	A,R0
	MOV  	R0,A
	RET  	
	END
