; Address arithmetic on DPTR for indexed accesses (16-bit results; carries out of bit 15 are lost).
;   ?C?OFFXADD1  DPTR = DPTR + A (unsigned)      changes A, C
$NOMOD51

NAME	?C?OFFXADD1

?PR??C?OFFXADD1          SEGMENT CODE 
	PUBLIC	?C?OFFXADD1

	RSEG  ?PR??C?OFFXADD1
?C?OFFXADD1:
	ADD  	A,DPL
	MOV  	DPL,A
	CLR  	A
	ADDC 	A,DPH
	MOV  	DPH,A
	RET  	
	END
