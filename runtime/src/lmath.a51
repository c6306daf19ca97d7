; Long arithmetic and logic on the operand pair of the long operators: the left operand and the
; result in R4..R7, the right operand in R0..R3 (R4 and R0 the most significant bytes).
;   ?C?LADD ?C?LSUB ?C?LAND ?C?LOR ?C?LXOR   R4..R7 = R4..R7 op R0..R3; change A and C only
;   ?C?LNEG ?C?LNOT                          R4..R7 = -R4..R7, ~R4..R7; change A and C only
;   ?C?LXCH                                  exchanges R4..R7 and R0..R3; changes A only
$NOMOD51

NAME	LMATH

?PR?LMATH                SEGMENT CODE 
	PUBLIC	?C?LADD
	PUBLIC	?C?LSUB
	PUBLIC	?C?LAND
	PUBLIC	?C?LOR
	PUBLIC	?C?LXOR
	PUBLIC	?C?LNEG
	PUBLIC	?C?LNOT
	PUBLIC	?C?LXCH

	RSEG  ?PR?LMATH
?C?LADD:
	MOV  	A,R7
	ADD  	A,R3
	MOV  	R7,A
	MOV  	A,R6
	ADDC 	A,R2
	MOV  	R6,A
	MOV  	A,R5
	ADDC 	A,R1
	MOV  	R5,A
	MOV  	A,R4
	ADDC 	A,R0
	MOV  	R4,A
	RET  	

?C?LSUB:
	CLR  	C
	MOV  	A,R7
	SUBB 	A,R3
	MOV  	R7,A
	MOV  	A,R6
	SUBB 	A,R2
	MOV  	R6,A
	MOV  	A,R5
	SUBB 	A,R1
	MOV  	R5,A
	MOV  	A,R4
	SUBB 	A,R0
	MOV  	R4,A
	RET  	

?C?LAND:
	MOV  	A,R7
	ANL  	A,R3
	MOV  	R7,A
	MOV  	A,R6
	ANL  	A,R2
	MOV  	R6,A
	MOV  	A,R5
	ANL  	A,R1
	MOV  	R5,A
	MOV  	A,R4
	ANL  	A,R0
	MOV  	R4,A
	RET  	

?C?LOR:
	MOV  	A,R7
	ORL  	A,R3
	MOV  	R7,A
	MOV  	A,R6
	ORL  	A,R2
	MOV  	R6,A
	MOV  	A,R5
	ORL  	A,R1
	MOV  	R5,A
	MOV  	A,R4
	ORL  	A,R0
	MOV  	R4,A
	RET  	

?C?LXOR:
	MOV  	A,R7
	XRL  	A,R3
	MOV  	R7,A
	MOV  	A,R6
	XRL  	A,R2
	MOV  	R6,A
	MOV  	A,R5
	XRL  	A,R1
	MOV  	R5,A
	MOV  	A,R4
	XRL  	A,R0
	MOV  	R4,A
	RET  	

?C?LNEG:
	CLR  	C
	CLR  	A
	SUBB 	A,R7
	MOV  	R7,A
	CLR  	A
	SUBB 	A,R6
	MOV  	R6,A
	CLR  	A
	SUBB 	A,R5
	MOV  	R5,A
	CLR  	A
	SUBB 	A,R4
	MOV  	R4,A
	RET  	

?C?LNOT:
	MOV  	A,R7
	CPL  	A
	MOV  	R7,A
	MOV  	A,R6
	CPL  	A
	MOV  	R6,A
	MOV  	A,R5
	CPL  	A
	MOV  	R5,A
	MOV  	A,R4
	CPL  	A
	MOV  	R4,A
	RET  	

?C?LXCH:
	MOV  	A,R4
	XCH  	A,R0
	MOV  	R4,A
	MOV  	A,R5
	XCH  	A,R1
	MOV  	R5,A
	MOV  	A,R6
	XCH  	A,R2
	MOV  	R6,A
	MOV  	A,R7
	XCH  	A,R3
	MOV  	R7,A
	RET  	
	END
