; Address arithmetic on DPTR for indexed accesses (16-bit results; carries out of bit 15 are lost).
;   ?C?OFFX256   DPTR = DPTR * A                 changes A, B, C
$NOMOD51

NAME	?C?OFFX256

?PR??C?OFFX256           SEGMENT CODE 
	PUBLIC	?C?OFFX256

	RSEG  ?PR??C?OFFX256
?C?OFFX256:
	PUSH 	ACC
	MOV  	B,DPL
	MUL  	AB			; low * factor
	MOV  	DPL,A
	POP  	ACC
	XCH  	A,B			; A = the carry into the high byte, B = the factor
	XCH  	A,DPH
	MUL  	AB			; high * factor: its low byte counts
	ADD  	A,DPH
	MOV  	DPH,A
	RET  	
	END
