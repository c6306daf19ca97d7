; Long (and float) loads and stores through generic pointers (R3 memory type, R2 high, R1 low; the
; ...OPTR forms add the offset in DPTR first). The value is in R4..R7 (R4 most significant).
$NOMOD51

NAME	?C?LDCONST

?PR??C?LDCONST           SEGMENT CODE 
	PUBLIC	?C?LDCONST

	RSEG  ?PR??C?LDCONST
; Called first by a routine that has four constant bytes after its call: R4..R7 = those bytes,
; the routine's return address moved past them, then DPTR = B (high) R0 (low). Changes A, C,
; DPTR, R4..R7.
?C?LDCONST:
	POP  	ACC			; this call's return address
	MOV  	R6,A
	POP  	ACC
	MOV  	R7,A
	POP  	DPH			; the routine's return address: the constant
	POP  	DPL
	MOV  	A,DPL
	ADD  	A,#4
	PUSH 	ACC
	CLR  	A
	ADDC 	A,DPH
	PUSH 	ACC			; the routine returns behind the constant
	MOV  	A,R7
	PUSH 	ACC
	MOV  	A,R6
	PUSH 	ACC
	CLR  	A
	MOVC 	A,@A+DPTR
	MOV  	R4,A
	MOV  	A,#1
	MOVC 	A,@A+DPTR
	MOV  	R5,A
	MOV  	A,#2
	MOVC 	A,@A+DPTR
	MOV  	R6,A
	MOV  	A,#3
	MOVC 	A,@A+DPTR
	MOV  	R7,A
	MOV  	DPL,R0
	MOV  	DPH,B
	RET  	
	END
