; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LLDIDATA0 ?C?LLDXDATA0 ?C?LLDPDATA0 ?C?LLDCODE0    R0..R3 = the long; change A, R0..R3
$NOMOD51

NAME	?C?LLDCODE0

?PR??C?LLDCODE0          SEGMENT CODE 
	PUBLIC	?C?LLDCODE0

	RSEG  ?PR??C?LLDCODE0
?C?LLDCODE0:
	MOV  	A,#0
	MOVC 	A,@A+DPTR
	MOV  	R0,A
	MOV  	A,#1
	MOVC 	A,@A+DPTR
	MOV  	R1,A
	MOV  	A,#2
	MOVC 	A,@A+DPTR
	MOV  	R2,A
	MOV  	A,#3
	MOVC 	A,@A+DPTR
	MOV  	R3,A
	RET  	
	END
