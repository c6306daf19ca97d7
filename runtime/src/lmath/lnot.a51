; Long arithmetic and logic on the operand pair of the long operators: the left operand and the
; result in R4..R7, the right operand in R0..R3 (R4 and R0 the most significant bytes).
;   ?C?LNEG ?C?LNOT                          R4..R7 = -R4..R7, ~R4..R7; change A and C only
$NOMOD51

NAME	?C?LNOT

?PR??C?LNOT              SEGMENT CODE 
	PUBLIC	?C?LNOT

	RSEG  ?PR??C?LNOT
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
	END
