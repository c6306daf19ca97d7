; Long shifts and rotations of R4..R7 by the count in R0 (0..255; 0 leaves the value, 32 and more
; give 0, or the sign in every bit for ?C?SLSHR). Change A, C, R0 and R4..R7 (the right
; shifts also F0).
;   ?C?LSHL   shift left            ?C?ULSHR  shift right, zeros in    ?C?SLSHR  shift right, sign in
$NOMOD51

NAME	?C?LSHL

?PR??C?LSHL              SEGMENT CODE 
	PUBLIC	?C?LSHL

	RSEG  ?PR??C?LSHL
?C?LSHL:
	MOV  	A,R0
	JZ   	LSHL_END
LSHL_BYTES:
	ADD  	A,#0F8H			; 8 or more places left: move a byte
	JNC  	LSHL_LOOP
	MOV  	R0,A
	MOV  	A,R5
	MOV  	R4,A
	MOV  	A,R6
	MOV  	R5,A
	MOV  	A,R7
	MOV  	R6,A
	MOV  	R7,#0
	MOV  	A,R0
	JZ   	LSHL_END
	SJMP 	LSHL_BYTES
LSHL_LOOP:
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
	DJNZ 	R0,LSHL_LOOP
LSHL_END:
	RET  	
	END
