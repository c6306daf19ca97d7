; Long shifts and rotations of R4..R7 by the count in R0 (0..255; 0 leaves the value, 32 and more
; give 0, or the sign in every bit for ?C?SLSHR). Change A, C, R0 and R4..R7 (the right
; shifts also F0).
;   ?C?LSHL   shift left            ?C?ULSHR  shift right, zeros in    ?C?SLSHR  shift right, sign in
$NOMOD51

NAME	?C?ULSHR

?PR??C?ULSHR             SEGMENT CODE 
	PUBLIC	?C?ULSHR
	PUBLIC	?C?SLSHR

	RSEG  ?PR??C?ULSHR
?C?ULSHR:
	CLR  	F0			; the bits shifted in are 0
	SJMP 	LSHR
?C?SLSHR:
	MOV  	A,R4
	MOV  	C,ACC.7
	MOV  	F0,C			; the bits shifted in are the sign
LSHR:
	MOV  	A,R0
	JZ   	LSHR_END
LSHR_BYTES:
	ADD  	A,#0F8H
	JNC  	LSHR_LOOP
	MOV  	R0,A
	MOV  	A,R6
	MOV  	R7,A
	MOV  	A,R5
	MOV  	R6,A
	MOV  	A,R4
	MOV  	R5,A
	CLR  	A
	JNB  	F0,LSHR_FILL
	CPL  	A
LSHR_FILL:
	MOV  	R4,A
	MOV  	A,R0
	JZ   	LSHR_END
	SJMP 	LSHR_BYTES
LSHR_LOOP:
	MOV  	C,F0
	MOV  	A,R4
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
	DJNZ 	R0,LSHR_LOOP
LSHR_END:
	RET  	
	END
