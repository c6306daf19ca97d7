; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LLDIDATA0 ?C?LLDXDATA0 ?C?LLDPDATA0 ?C?LLDCODE0    R0..R3 = the long; change A, R0..R3
$NOMOD51

NAME	?C?LLDIDATA0

?PR??C?LLDIDATA0         SEGMENT CODE 
	PUBLIC	?C?LLDIDATA0

	RSEG  ?PR??C?LLDIDATA0
?C?LLDIDATA0:
	MOV  	A,@R0
	PUSH 	ACC
	INC  	R0
	MOV  	A,@R0
	MOV  	R1,A
	INC  	R0
	MOV  	A,@R0
	MOV  	R2,A
	INC  	R0
	MOV  	A,@R0
	MOV  	R3,A
	POP  	ACC
	MOV  	R0,A
	RET  	
	END
