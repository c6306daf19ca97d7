; Long shifts and rotations of R4..R7 by the count in R0 (0..255; 0 leaves the value, 32 and more
; give 0, or the sign in every bit for ?C?SLSHR). Change A, C, R0 and R4..R7 (the right
; shifts also F0).
;   ?C?LROL   rotate left (_lrol_)  ?C?LROR   rotate right (_lror_)
; Whole bytes move at once while 8 or more places remain (the rotations step bit by bit).
$NOMOD51

NAME	?C?LROR

?PR??C?LROR              SEGMENT CODE 
	PUBLIC	?C?LROR

	RSEG  ?PR??C?LROR
?C?LROR:
	MOV  	A,R0
	JZ   	LROR_END
LROR_LOOP:
	MOV  	A,R7
	RRC  	A			; C = the bottom bit, which comes in at the top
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
	DJNZ 	R0,LROR_LOOP
LROR_END:
	RET  	
	END
