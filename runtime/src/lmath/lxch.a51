; Long arithmetic and logic on the operand pair of the long operators: the left operand and the
; result in R4..R7, the right operand in R0..R3 (R4 and R0 the most significant bytes).
;   ?C?LXCH                                  exchanges R4..R7 and R0..R3; changes A only
$NOMOD51

NAME	?C?LXCH

?PR??C?LXCH              SEGMENT CODE 
	PUBLIC	?C?LXCH

	RSEG  ?PR??C?LXCH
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
