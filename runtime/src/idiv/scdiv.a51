; Char and int division. Quotient and remainder come back together; the remainder takes the sign
; of the dividend (C truncates the quotient toward zero).
;   ?C?SCDIV  A / B signed chars: quotient in A, remainder in B.
$NOMOD51

NAME	?C?SCDIV

QUOTNEG	BIT	0D0H.6			; PSW.6 (auxiliary carry): DIV AB leaves it alone

?PR??C?SCDIV             SEGMENT CODE 
	PUBLIC	?C?SCDIV

	RSEG  ?PR??C?SCDIV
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
	END
