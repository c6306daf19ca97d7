; Long arithmetic and logic on the operand pair of the long operators: the left operand and the
; result in R4..R7, the right operand in R0..R3 (R4 and R0 the most significant bytes).
;   ?C?LADD ?C?LSUB ?C?LAND ?C?LOR ?C?LXOR   R4..R7 = R4..R7 op R0..R3; change A and C only
$NOMOD51

NAME	?C?LSUB

?PR??C?LSUB              SEGMENT CODE 
	PUBLIC	?C?LSUB

	RSEG  ?PR??C?LSUB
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
	END
