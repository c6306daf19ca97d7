; Long multiplication, the low 32 bits of the product (the same bits for signed and unsigned):
;   ?C?LIMUL  R4..R7 = R6:R7 * R4:R5, both signed ints (the long product of two ints)
; Change A, B, C, OV and R0..R7.
$NOMOD51

NAME	?C?LIMUL

?PR??C?LIMUL             SEGMENT CODE 
	EXTRN	CODE (?C?LMUL)
	PUBLIC	?C?LIMUL

	RSEG  ?PR??C?LIMUL
?C?LIMUL:
	MOV  	A,R5			; right int, sign-extended, into R0..R3
	MOV  	R3,A
	MOV  	A,R4
	MOV  	R2,A
	RLC  	A
	SUBB 	A,ACC
	MOV  	R1,A
	MOV  	R0,A
	MOV  	A,R6			; left int, sign-extended, in R4..R7
	RLC  	A
	SUBB 	A,ACC
	MOV  	R5,A
	MOV  	R4,A
	LJMP 	?C?LMUL
	END
