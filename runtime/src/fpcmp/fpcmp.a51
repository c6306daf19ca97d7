; Float comparison, negation and classification (IEEE single precision, R4..R7 and R0..R3).
;   ?C?FPCMP   A = mask for the lowest mantissa byte (0FFH exact; 0FEH .. 80H ignore the lowest
;              1..7 bits, the FLOATFUZZY setting); ?C?FPCMP3 is ?C?FPCMP with 0F8H.
;              Compares R4..R7 (left) with R0..R3 (right): C = 1 when left < right, A = 0 when
;              they are equal (0.0 equals -0.0), so JC/JNC/JZ/JNZ serve every relation as after a
;              long compare with CLR C. NaNs are not told apart: they compare by their bits, as
;              numbers beyond infinity. Changes A, B, C, R3, R7 (the masked bytes).
$NOMOD51

NAME	?C?FPCMP

?PR??C?FPCMP             SEGMENT CODE 
	EXTRN	CODE (?C?ULCMP)
	PUBLIC	?C?FPCMP
	PUBLIC	?C?FPCMP3

	RSEG  ?PR??C?FPCMP
?C?FPCMP3:
	MOV  	A,#0F8H
?C?FPCMP:
	MOV  	B,A
	MOV  	A,R7
	ANL  	A,B
	MOV  	R7,A
	MOV  	A,R3
	ANL  	A,B
	MOV  	R3,A
	MOV  	A,R4			; both zero (either sign): equal
	ADD  	A,ACC
	ORL  	A,R5
	ORL  	A,R6
	ORL  	A,R7
	MOV  	B,A
	MOV  	A,R0
	ADD  	A,ACC
	ORL  	A,R1
	ORL  	A,R2
	ORL  	A,R3
	ORL  	A,B
	JZ   	FPCMP_EQUAL
	MOV  	A,R4
	XRL  	A,R0
	JNB  	ACC.7,FPCMP_SAME
	MOV  	A,R4			; signs differ: the negative one is below
	RLC  	A
	MOV  	A,#1
	RET  	
FPCMP_SAME:
	CLR  	C
	LCALL	?C?ULCMP		; the bit patterns order the magnitudes
	JZ   	FPCMP_END
	XCH  	A,R4
	JNB  	ACC.7,FPCMP_KEEP
	CPL  	C			; both negative: the larger magnitude is below
FPCMP_KEEP:
	XCH  	A,R4
FPCMP_END:
	RET  	
FPCMP_EQUAL:
	CLR  	C			; A = 0
	RET  	
	END
