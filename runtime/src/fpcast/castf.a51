; Conversions between integers and floats (IEEE single precision in R4..R7, R4 holding the sign
; and the high exponent bits).
;   ?C?CASTF   R4..R7 = a float -> R4..R7 = the integer part (truncated toward zero) as a 32-bit
;              two's complement value: a char result is R7, an int R6:R7, a long R4..R7, for
;              signed and unsigned targets alike. Magnitudes of 2^32 and more (infinity and NaN
;              too) give the magnitude 0FFFFFFFFH. Changes A, B, C, F0, R0, R4..R7 (1 byte of
;              stack inside).
$NOMOD51

NAME	?C?CASTF

?PR??C?CASTF             SEGMENT CODE 
	EXTRN	CODE (?C?LSHL)
	EXTRN	CODE (?C?ULSHR)
	EXTRN	CODE (?C?LNEG)
	PUBLIC	?C?CASTF

	RSEG  ?PR??C?CASTF
?C?CASTF:
	MOV  	A,R4
	PUSH 	ACC			; the sign, for the end (the shifts use F0)
	MOV  	A,R5
	RLC  	A
	MOV  	A,R4
	RLC  	A			; A = the exponent
	MOV  	B,A
	MOV  	A,R5
	ORL  	A,#80H			; the hidden bit
	MOV  	R5,A
	MOV  	R4,#0			; R4..R7 = the mantissa times 2^23
	MOV  	A,B
	ADD  	A,#256-127
	JNC  	CASTF_ZERO		; exponent below 127: |x| < 1
	ADD  	A,#256-23		; A = exponent - 150: the shift left (negative: right)
	JNC  	CASTF_RIGHT
	CJNE 	A,#9,CASTF_RANGE
CASTF_RANGE:
	JNC  	CASTF_LARGE		; 2^32 and more
	MOV  	R0,A
	LCALL	?C?LSHL
	SJMP 	CASTF_SIGN
CASTF_RIGHT:
	CPL  	A
	INC  	A
	MOV  	R0,A
	LCALL	?C?ULSHR
CASTF_SIGN:
	POP  	ACC
	JNB  	ACC.7,CASTF_END
	LJMP 	?C?LNEG
CASTF_LARGE:
	MOV  	A,#0FFH
	SJMP 	CASTF_FILL
CASTF_ZERO:
	CLR  	A
CASTF_FILL:
	MOV  	R4,A
	MOV  	R5,A
	MOV  	R6,A
	MOV  	R7,A
	SJMP 	CASTF_SIGN
CASTF_END:
	RET  	
	END
