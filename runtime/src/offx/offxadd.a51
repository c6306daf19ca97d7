; Address arithmetic on DPTR for indexed accesses (16-bit results; carries out of bit 15 are lost).
;   ?C?OFFXADD   DPTR = DPTR + A * B (unsigned)  changes A, B, C
$NOMOD51

NAME	?C?OFFXADD

?PR??C?OFFXADD           SEGMENT CODE 
	PUBLIC	?C?OFFXADD

	RSEG  ?PR??C?OFFXADD
?C?OFFXADD:
	MUL  	AB
	ADD  	A,DPL
	MOV  	DPL,A
	MOV  	A,B
	ADDC 	A,DPH
	MOV  	DPH,A
	RET  	
	END
