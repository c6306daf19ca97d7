; Float arithmetic (IEEE single precision): R4..R7 = R4..R7 op R0..R3, rounded to nearest (ties
; to even). Denormal operands count as zero and results below the smallest normal become zero;
; results beyond the largest float become infinity; a NaN operand, infinity - infinity,
; infinity * 0, 0 / 0 and infinity / infinity give the NaN 7FC00000H; x / 0 gives infinity.
;   ?C?FPADD ?C?FPSUB ?C?FPMUL ?C?FPDIV    change A, B, C, F0, DPTR, R0..R7
$NOMOD51

NAME	FPARITH

?PR?FPARITH              SEGMENT CODE 
	EXTRN	CODE (?C?FPNORM)
	EXTRN	CODE (?C?LADD)
	EXTRN	CODE (?C?LSUB)
	EXTRN	CODE (?C?LXCH)
	PUBLIC	?C?FPADD
	PUBLIC	?C?FPSUB
	PUBLIC	?C?FPMUL
	PUBLIC	?C?FPDIV

	RSEG  ?PR?FPARITH
; DPH = the left exponent, DPL = the right one; A = the left one.
EXPONENTS:
	MOV  	A,R1
	RLC  	A
	MOV  	A,R0
	RLC  	A
	MOV  	DPL,A
	MOV  	A,R5
	RLC  	A
	MOV  	A,R4
	RLC  	A
	MOV  	DPH,A
	RET  	

; Hidden bits in: R4..R7 = the left mantissa times 2^8 (bit 31 the hidden bit), R0..R3 the right.
MANTISSAS:
	MOV  	A,R5
	ORL  	A,#80H
	MOV  	R4,A
	MOV  	A,R6
	MOV  	R5,A
	MOV  	A,R7
	MOV  	R6,A
	MOV  	R7,#0
	MOV  	A,R1
	ORL  	A,#80H
	MOV  	R0,A
	MOV  	A,R2
	MOV  	R1,A
	MOV  	A,R3
	MOV  	R2,A
	MOV  	R3,#0
	RET  	

; A = 0 when the left mantissa bits (without the exponent) are 0; the same for the right.
LEFT_FRACTION:
	MOV  	A,R5
	ANL  	A,#7FH
	ORL  	A,R6
	ORL  	A,R7
	RET  	
RIGHT_FRACTION:
	MOV  	A,R1
	ANL  	A,#7FH
	ORL  	A,R2
	ORL  	A,R3
	RET  	

RESULT_NAN:
	MOV  	R4,#7FH
	MOV  	R5,#0C0H
	CLR  	A
	MOV  	R6,A
	MOV  	R7,A
	RET  	
RESULT_RIGHT:
	LJMP 	?C?LXCH
RESULT_ZERO:				; signed zero, sign F0
	CLR  	A
	MOV  	C,F0
	MOV  	ACC.7,C
	MOV  	R4,A
	CLR  	A
	MOV  	R5,A
	MOV  	R6,A
	MOV  	R7,A
	RET  	
RESULT_INFINITY:			; signed infinity, sign F0
	MOV  	A,#7FH
	MOV  	C,F0
	MOV  	ACC.7,C
	MOV  	R4,A
	MOV  	R5,#80H
	CLR  	A
	MOV  	R6,A
	MOV  	R7,A
	RET  	

?C?FPSUB:
	MOV  	A,R0
	XRL  	A,#80H
	MOV  	R0,A
?C?FPADD:
	LCALL	EXPONENTS
	CJNE 	A,#0FFH,ADD_LEFT_FINITE
	LCALL	LEFT_FRACTION
	JNZ  	RESULT_NAN
	MOV  	A,DPL
	CJNE 	A,#0FFH,ADD_END		; infinity + finite
	LCALL	RIGHT_FRACTION
	JNZ  	RESULT_NAN
	MOV  	A,R4
	XRL  	A,R0
	JB   	ACC.7,RESULT_NAN	; infinity - infinity
ADD_END:
	RET  	
ADD_LEFT_FINITE:
	MOV  	A,DPL
	CJNE 	A,#0FFH,ADD_FINITE
	LCALL	RIGHT_FRACTION
	JNZ  	RESULT_NAN
	SJMP 	RESULT_RIGHT		; finite + infinity
ADD_FINITE:
	JNZ  	ADD_RIGHT_NONZERO
	MOV  	A,DPH			; right is zero
	JNZ  	ADD_END
	MOV  	A,R4			; both zero: -0 only when both are
	ANL  	A,R0
	MOV  	C,ACC.7
	MOV  	F0,C
	SJMP 	RESULT_ZERO
ADD_RIGHT_NONZERO:
	MOV  	A,DPH
	JZ   	RESULT_RIGHT		; left is zero
	MOV  	A,DPH			; the larger magnitude to the left
	CJNE 	A,DPL,ADD_ORDER
	CLR  	C
	MOV  	A,R7
	SUBB 	A,R3
	MOV  	A,R6
	SUBB 	A,R2
	MOV  	A,R5
	SUBB 	A,R1
ADD_ORDER:
	JNC  	ADD_ORDERED
	LCALL	?C?LXCH
	MOV  	A,DPH
	XCH  	A,DPL
	MOV  	DPH,A
ADD_ORDERED:
	MOV  	A,R4
	MOV  	C,ACC.7
	MOV  	F0,C			; the result's sign is the larger operand's
	XRL  	A,R0
	PUSH 	ACC			; bit 7: the signs differ
	LCALL	MANTISSAS
	CLR  	C
	MOV  	A,DPH
	SUBB 	A,DPL			; the exponent difference
	MOV  	B,DPH			; the result's exponent for bit 31
	JZ   	ADD_ALIGNED
	CJNE 	A,#32,ADD_SHIFT
ADD_SHIFT:
	JC   	ADD_SHIFT_LOOP
	CLR  	A			; far below: only a sticky bit remains
	MOV  	R0,A
	MOV  	R1,A
	MOV  	R2,A
	MOV  	R3,#1
	SJMP 	ADD_ALIGNED
ADD_SHIFT_LOOP:
	MOV  	DPL,A
ADD_SHIFT_BIT:
	CLR  	C
	MOV  	A,R0
	RRC  	A
	MOV  	R0,A
	MOV  	A,R1
	RRC  	A
	MOV  	R1,A
	MOV  	A,R2
	RRC  	A
	MOV  	R2,A
	MOV  	A,R3
	RRC  	A
	MOV  	R3,A
	JNC  	ADD_SHIFT_NEXT
	ORL  	A,#1			; a lost 1 stays as the sticky bit
	MOV  	R3,A
ADD_SHIFT_NEXT:
	DJNZ 	DPL,ADD_SHIFT_BIT
ADD_ALIGNED:
	POP  	ACC
	JB   	ACC.7,ADD_DIFFERENCE
	LCALL	?C?LADD
	JNC  	ADD_PACK
	MOV  	A,R4			; carry out: one place right, the carry in at the top
	RRC  	A
	MOV  	R4,A
	MOV  	A,R5
	RRC  	A
	MOV  	R5,A
	MOV  	A,R6
	RRC  	A
	MOV  	R6,A
	MOV  	A,R7
	RRC  	A
	MOV  	R7,A
	JNC  	ADD_CARRY_EXPONENT
	ORL  	A,#1
	MOV  	R7,A
ADD_CARRY_EXPONENT:
	INC  	B
	MOV  	A,B
	JNZ  	ADD_PACK
	LJMP 	RESULT_INFINITY
ADD_DIFFERENCE:
	LCALL	?C?LSUB
	MOV  	A,R4
	ORL  	A,R5
	ORL  	A,R6
	ORL  	A,R7
	JNZ  	ADD_PACK
	CLR  	F0			; x - x = +0
	LJMP 	RESULT_ZERO
ADD_PACK:
	LJMP 	?C?FPNORM

; The sign of a product or quotient into F0; special operands: C = 1 and the result in R4..R7
; when an exponent is 255 or 0 (A = 0 for multiplication, 1 for division).
MUL_DIV_SIGN:
	MOV  	B,A
	MOV  	A,R4
	XRL  	A,R0
	MOV  	C,ACC.7
	MOV  	F0,C
	LCALL	EXPONENTS
	CJNE 	A,#0FFH,MD_LEFT_FINITE
	LCALL	LEFT_FRACTION
	JNZ  	MD_NAN
	MOV  	A,DPL			; infinity op y
	CJNE 	A,#0FFH,MD_INF_FINITE
	LCALL	RIGHT_FRACTION
	JNZ  	MD_NAN
	MOV  	A,B			; infinity * infinity, infinity / infinity
	JNZ  	MD_NAN
	SJMP 	MD_INFINITY
MD_INF_FINITE:
	JNZ  	MD_INFINITY		; y not zero
	MOV  	A,B
	JNZ  	MD_INFINITY		; infinity / 0
	SJMP 	MD_NAN			; infinity * 0
MD_LEFT_FINITE:
	MOV  	A,DPL
	CJNE 	A,#0FFH,MD_FINITE
	LCALL	RIGHT_FRACTION
	JNZ  	MD_NAN
	MOV  	A,DPH			; x op infinity
	JNZ  	MD_X_INF
	MOV  	A,B
	JNZ  	MD_ZERO			; 0 / infinity
	SJMP 	MD_NAN			; 0 * infinity
MD_X_INF:
	MOV  	A,B
	JNZ  	MD_ZERO			; x / infinity
	SJMP 	MD_INFINITY
MD_FINITE:
	MOV  	A,DPH
	JNZ  	MD_LEFT_NONZERO
	MOV  	A,DPL			; 0 op y
	JNZ  	MD_ZERO
	MOV  	A,B
	JNZ  	MD_NAN			; 0 / 0
	SJMP 	MD_ZERO
MD_LEFT_NONZERO:
	MOV  	A,DPL
	JNZ  	MD_ORDINARY
	MOV  	A,B
	JNZ  	MD_INFINITY		; x / 0
MD_ZERO:
	LCALL	RESULT_ZERO
	SETB 	C
	RET  	
MD_INFINITY:
	LCALL	RESULT_INFINITY
	SETB 	C
	RET  	
MD_NAN:
	LCALL	RESULT_NAN
	SETB 	C
	RET  	
MD_ORDINARY:
	CLR  	C
	RET  	

; R4 R0 DPH (low to high) += A * B, the running sum of one column of the product.
ACCUMULATE:
	MUL  	AB
	ADD  	A,R4
	MOV  	R4,A
	MOV  	A,B
	ADDC 	A,R0
	MOV  	R0,A
	JNC  	ACCUMULATE_END
	INC  	DPH
ACCUMULATE_END:
	RET  	

; Moves the column sum one byte down: A = its low byte.
NEXT_COLUMN:
	MOV  	A,R0
	XCH  	A,R4
	MOV  	R0,DPH
	MOV  	DPH,#0
	RET  	

MUL_END:
	RET  	

?C?FPMUL:
	CLR  	A
	LCALL	MUL_DIV_SIGN
	JC   	MUL_END
	MOV  	A,DPH			; exponent of bit 31 of the top 32 product bits: eL + eR - 126
	ADD  	A,DPL
	MOV  	B,A
	CLR  	A
	RLC  	A			; A:B = eL + eR
	XCH  	A,B
	ADD  	A,#256-126
	XCH  	A,B
	ADDC 	A,#0FFH			; the borrow into the high byte
	JZ   	MUL_IN_RANGE		; 0..255 (after -126): in range
	JNB  	ACC.7,MUL_INFINITY
	LJMP 	RESULT_ZERO		; below the smallest exponent
MUL_INFINITY:
	LJMP 	RESULT_INFINITY
MUL_IN_RANGE:
	MOV  	A,B
	JZ   	MUL_UNDERFLOW
	PUSH 	ACC			; the exponent
	LCALL	MANTISSAS		; a2 a1 a0 = R4 R5 R6, b2 b1 b0 = R0 R1 R2
	MOV  	A,R4			; move them to R5 R6 R7 and R1 R2 R3
	XCH  	A,R5
	XCH  	A,R6
	MOV  	R7,A
	MOV  	A,R0
	XCH  	A,R1
	XCH  	A,R2
	MOV  	R3,A
	CLR  	A			; column sum R4 R0 DPH, sticky bits in DPL
	MOV  	R4,A
	MOV  	R0,A
	MOV  	DPH,A
	MOV  	A,R7			; column 0
	MOV  	B,R3
	LCALL	ACCUMULATE
	LCALL	NEXT_COLUMN
	MOV  	DPL,A
	MOV  	A,R7			; column 1
	MOV  	B,R2
	LCALL	ACCUMULATE
	MOV  	A,R6
	MOV  	B,R3
	LCALL	ACCUMULATE
	LCALL	NEXT_COLUMN
	ORL  	DPL,A
	MOV  	A,R7			; column 2
	MOV  	B,R1
	LCALL	ACCUMULATE
	MOV  	A,R6
	MOV  	B,R2
	LCALL	ACCUMULATE
	MOV  	A,R5
	MOV  	B,R3
	LCALL	ACCUMULATE
	LCALL	NEXT_COLUMN
	PUSH 	ACC			; product byte 2
	MOV  	A,R6			; column 3
	MOV  	B,R1
	LCALL	ACCUMULATE
	MOV  	A,R5
	MOV  	B,R2
	LCALL	ACCUMULATE
	LCALL	NEXT_COLUMN
	PUSH 	ACC			; byte 3
	MOV  	A,R5			; column 4
	MOV  	B,R1
	LCALL	ACCUMULATE
	LCALL	NEXT_COLUMN
	MOV  	R6,A			; byte 4
	MOV  	A,R4			; byte 5
	MOV  	R4,A
	MOV  	A,R6
	MOV  	R5,A
	POP  	ACC
	MOV  	R6,A
	POP  	ACC
	MOV  	R7,A
	MOV  	A,DPL			; bytes 0 and 1 only count as sticky
	JZ   	MUL_PACK
	MOV  	A,R7
	ORL  	A,#1
	MOV  	R7,A
MUL_PACK:
	POP  	B
	LJMP 	?C?FPNORM
MUL_UNDERFLOW:
	LJMP 	RESULT_ZERO

?C?FPDIV:
	MOV  	A,#1
	LCALL	MUL_DIV_SIGN
	JNC  	DIV_ORDINARY
	RET  	
DIV_ORDINARY:
	MOV  	A,DPH			; exponent of quotient bit 31: eL - eR + 127
	ADD  	A,#127
	MOV  	B,A
	CLR  	A
	RLC  	A
	XCH  	A,B
	CLR  	C
	SUBB 	A,DPL
	XCH  	A,B
	SUBB 	A,#0			; A:B = eL + 127 - eR
	JZ   	DIV_IN_RANGE
	JB   	ACC.7,DIV_UNDERFLOW
	LJMP 	RESULT_INFINITY
DIV_UNDERFLOW:
	LJMP 	RESULT_ZERO
DIV_IN_RANGE:
	MOV  	A,B
	JZ   	DIV_UNDERFLOW
	PUSH 	ACC			; the exponent
	LCALL	MANTISSAS		; dividend R4 R5 R6, divisor R0 R1 R2
	MOV  	A,R0			; divisor to R1 R2 R3
	XCH  	A,R1
	XCH  	A,R2
	MOV  	R3,A
	MOV  	DPH,R4			; remainder: R0 DPH DPL B (R0 holds bit 24 only)
	MOV  	DPL,R5
	MOV  	B,R6
	MOV  	R0,#0
	MOV  	A,#32
	PUSH 	ACC			; the bit counter
DIV_LOOP:
	CLR  	C			; remainder - divisor
	MOV  	A,B
	SUBB 	A,R3
	MOV  	A,DPL
	SUBB 	A,R2
	MOV  	A,DPH
	SUBB 	A,R1
	MOV  	A,R0
	SUBB 	A,#0
	JC   	DIV_BIT			; C = 1: no subtraction, quotient bit 0 after CPL
	MOV  	R0,A
	CLR  	C
	MOV  	A,B
	SUBB 	A,R3
	MOV  	B,A
	MOV  	A,DPL
	SUBB 	A,R2
	MOV  	DPL,A
	MOV  	A,DPH
	SUBB 	A,R1
	MOV  	DPH,A
	CLR  	C			; subtracted (the borrow of the top byte is in R0 already)
DIV_BIT:
	CPL  	C			; the quotient bit
	MOV  	A,R7
	RLC  	A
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
	MOV  	A,B			; remainder times 2
	ADD  	A,B
	MOV  	B,A
	MOV  	A,DPL
	RLC  	A
	MOV  	DPL,A
	MOV  	A,DPH
	RLC  	A
	MOV  	DPH,A
	MOV  	A,R0
	RLC  	A
	MOV  	R0,A
	POP  	ACC
	DEC  	A
	PUSH 	ACC
	JNZ  	DIV_LOOP
	POP  	ACC
	MOV  	A,B			; a remainder left: sticky bit
	ORL  	A,DPL
	ORL  	A,DPH
	ORL  	A,R0
	JZ   	DIV_PACK
	MOV  	A,R7
	ORL  	A,#1
	MOV  	R7,A
DIV_PACK:
	LJMP 	MUL_PACK
	END
