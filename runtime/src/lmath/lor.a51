; Long arithmetic and logic on the operand pair of the long operators: the left operand and the
; result in R4..R7, the right operand in R0..R3 (R4 and R0 the most significant bytes).
;   ?C?LADD ?C?LSUB ?C?LAND ?C?LOR ?C?LXOR   R4..R7 = R4..R7 op R0..R3; change A and C only
$NOMOD51

NAME	?C?LOR

?PR??C?LOR               SEGMENT CODE 
	PUBLIC	?C?LOR

	RSEG  ?PR??C?LOR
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
	END
