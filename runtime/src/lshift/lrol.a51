; Long shifts and rotations of R4..R7 by the count in R0 (0..255; 0 leaves the value, 32 and more
; give 0, or the sign in every bit for ?C?SLSHR). Change A, C, R0 and R4..R7 (the right
; shifts also F0).
;   ?C?LROL   rotate left (_lrol_)  ?C?LROR   rotate right (_lror_)
; Whole bytes move at once while 8 or more places remain (the rotations step bit by bit).
$NOMOD51

NAME	?C?LROL

?PR??C?LROL              SEGMENT CODE 
	PUBLIC	?C?LROL

	RSEG  ?PR??C?LROL
?C?LROL:
	MOV  	A,R0
	JZ   	LROL_END
LROL_LOOP:
	MOV  	A,R4
	RLC  	A			; C = the top bit, which comes in at the bottom
	MOV  	A,R7
	RLC  	A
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
	DJNZ 	R0,LROL_LOOP
LROL_END:
	RET  	
	END
