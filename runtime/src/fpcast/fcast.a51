; Conversions between integers and floats (IEEE single precision in R4..R7, R4 holding the sign
; and the high exponent bits).
;   ?C?FCASTC  R4 = a char, A = its sign source (the char itself when signed, 0 when unsigned)
;   ?C?FCASTI  R4:R5 = an int, A = its sign source (R4 when signed, 0 when unsigned)
;   ?C?FCASTL  R4..R7 = a long, A = its sign source (R4 when signed, 0 when unsigned)
;              R4..R7 = the float, rounded to nearest (ties to even). Change A, B, C, F0, R0, R4..R7.
$NOMOD51

NAME	?C?FCAST

?PR??C?FCAST             SEGMENT CODE 
	EXTRN	CODE (?C?LNEG)
	PUBLIC	?C?FCASTC
	PUBLIC	?C?FCASTI
	PUBLIC	?C?FCASTL
	PUBLIC	?C?FPNORM

	RSEG  ?PR??C?FCAST
?C?FCASTC:
	XCH  	A,R4
	MOV  	R7,A			; the char in R7, the sign source in R4
	MOV  	A,R4
	RLC  	A
	SUBB 	A,ACC			; 0 or 0FFH: the sign-extension of a signed char
	MOV  	R6,A
	SJMP 	EXTEND_R5
?C?FCASTI:
	XCH  	A,R5
	MOV  	R7,A			; the int in R6:R7
	MOV  	A,R4
	MOV  	R6,A
	MOV  	A,R5			; the sign source
EXTEND_R5:
	MOV  	R4,A			; sign source kept in R4 for the moment
	RLC  	A
	SUBB 	A,ACC
	MOV  	R5,A
	XCH  	A,R4			; A = the sign source, R4 = the extension
?C?FCASTL:
	MOV  	C,ACC.7
	MOV  	F0,C			; the sign of the result
	JNB  	F0,FCASTL_POSITIVE
	LCALL	?C?LNEG			; the magnitude
FCASTL_POSITIVE:
	MOV  	A,R4
	ORL  	A,R5
	ORL  	A,R6
	ORL  	A,R7
	JZ   	FCASTL_END		; 0 is 0.0 (all bits clear)
	MOV  	B,#158			; exponent of a value whose top bit is bit 31

; ?C?FPNORM: R4..R7 = a magnitude (not 0), B = the biased exponent that its bit 31 would have,
; F0 = the sign -> R4..R7 = the float: normalised, rounded to nearest (ties to even; bits below
; R7 must have been ORed into R7's bit 0), exponent 255 and above giving infinity, 0 and below
; zero. Changes A, B, C, R4..R7.
?C?FPNORM:
FCASTL_BYTES:
	MOV  	A,R4
	JNZ  	FCASTL_BITS
	MOV  	A,B
	ADD  	A,#256-9
	JNC  	FCASTL_BITS		; too close to the smallest exponent for a whole byte
	MOV  	A,R5			; a whole byte up
	MOV  	R4,A
	MOV  	A,R6
	MOV  	R5,A
	MOV  	A,R7
	MOV  	R6,A
	MOV  	R7,#0
	MOV  	A,B
	ADD  	A,#0F8H
	MOV  	B,A
	SJMP 	FCASTL_BYTES
FCASTL_BITS:
	MOV  	A,R4
	JB   	ACC.7,FCASTL_ROUND
	DJNZ 	B,FCASTL_SHIFT
	SJMP 	FPNORM_ZERO		; below the smallest exponent
FCASTL_SHIFT:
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
	SJMP 	FCASTL_BITS
FCASTL_ROUND:
	MOV  	A,B
	JZ   	FPNORM_ZERO
	INC  	A
	JZ   	FPNORM_INFINITY		; exponent 255
	MOV  	A,R7			; R4..R6 = the 24 mantissa bits, R7 the rest
	ADD  	A,#80H			; carry: the rest is half or more
	JNC  	FCASTL_PACK
	JNZ  	FCASTL_UP		; above half
	MOV  	A,R6			; exactly half: round to even
	JNB  	ACC.0,FCASTL_PACK
FCASTL_UP:
	MOV  	A,R6
	ADD  	A,#1
	MOV  	R6,A
	CLR  	A
	ADDC 	A,R5
	MOV  	R5,A
	CLR  	A
	ADDC 	A,R4
	MOV  	R4,A
	JNC  	FCASTL_PACK
	MOV  	R4,#80H			; the mantissa overflowed: 1.0 times the next power
	INC  	B
	MOV  	A,B
	INC  	A
	JZ   	FPNORM_INFINITY
FCASTL_PACK:
	MOV  	A,R6
	MOV  	R7,A
	MOV  	A,R5
	MOV  	R6,A
	MOV  	A,B			; exponent bit 0 becomes bit 7 of R5
	RRC  	A
	MOV  	A,R4
	MOV  	ACC.7,C
	MOV  	R5,A
	MOV  	A,B
	CLR  	C
	RRC  	A
	MOV  	C,F0
	MOV  	ACC.7,C
	MOV  	R4,A
FCASTL_END:
	RET  	
FPNORM_INFINITY:
	MOV  	B,#0FFH
	MOV  	R4,#80H			; mantissa 0
	CLR  	A
	MOV  	R5,A
	MOV  	R6,A
	SJMP 	FCASTL_PACK
FPNORM_ZERO:
	CLR  	A
	MOV  	R5,A
	MOV  	R6,A
	MOV  	R7,A
	MOV  	C,F0
	MOV  	ACC.7,C
	MOV  	R4,A
	RET  	
	END
