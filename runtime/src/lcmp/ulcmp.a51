; Long comparison: subtracts R0..R3 and the incoming carry from R4..R7 without storing the
; difference. The caller sets C first (CLR C, or SETB C to turn "less or equal" into "less").
; Out: C = 1 when the left operand (minus the carry) is below the right one, in the signed
; (?C?SLCMP) or unsigned (?C?ULCMP) order; A = 0 exactly when the four difference bytes are 0
; (equal operands after CLR C), so JZ/JNZ and JC/JNC test every relation. Changes A, B, C, OV.
$NOMOD51

NAME	?C?ULCMP

?PR??C?ULCMP             SEGMENT CODE 
	PUBLIC	?C?ULCMP

	RSEG  ?PR??C?ULCMP
?C?ULCMP:
	MOV  	A,R7
	SUBB 	A,R3
	MOV  	B,A
	MOV  	A,R6
	SUBB 	A,R2
	ORL  	B,A
	MOV  	A,R5
	SUBB 	A,R1
	ORL  	B,A
	MOV  	A,R4
	SUBB 	A,R0
	ORL  	A,B
	RET  	
	END
