; Long arithmetic and logic on the operand pair of the long operators: the left operand and the
; result in R4..R7, the right operand in R0..R3 (R4 and R0 the most significant bytes).
;   ?C?LNEG ?C?LNOT                          R4..R7 = -R4..R7, ~R4..R7; change A and C only
$NOMOD51

NAME	?C?LNEG

?PR??C?LNEG              SEGMENT CODE 
	PUBLIC	?C?LNEG

	RSEG  ?PR??C?LNEG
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
	END
