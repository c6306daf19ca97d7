; Address arithmetic on DPTR for indexed accesses (16-bit results; carries out of bit 15 are lost).
;   ?C?OFFX256   DPTR = DPTR * A                 changes A, B, C
;   ?C?OFFXADD   DPTR = DPTR + A * B (unsigned)  changes A, B, C
;   ?C?OFFXADD1  DPTR = DPTR + A (unsigned)      changes A, C
$NOMOD51

NAME	OFFX

?PR?OFFX                 SEGMENT CODE 
	PUBLIC	?C?OFFX256
	PUBLIC	?C?OFFXADD
	PUBLIC	?C?OFFXADD1

	RSEG  ?PR?OFFX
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

?C?OFFXADD:
	MUL  	AB
	ADD  	A,DPL
	MOV  	DPL,A
	MOV  	A,B
	ADDC 	A,DPH
	MOV  	DPH,A
	RET  	

?C?OFFXADD1:
	ADD  	A,DPL
	MOV  	DPL,A
	CLR  	A
	ADDC 	A,DPH
	MOV  	DPH,A
	RET  	
	END
