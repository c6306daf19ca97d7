; Indirect calls through a function pointer: the called function returns to the caller of the
; routine. Every register but the ones named is passed on untouched (arguments stay in place).
;   ?C?ICALL   the function's address in R2 (high) R1 (low) (a generic pointer R1..R3); changes DPTR
;   ?C?ICALL2  the function's address in DPTR
$NOMOD51

NAME	ICALL

?PR?ICALL                SEGMENT CODE 
	PUBLIC	?C?ICALL
	PUBLIC	?C?ICALL2

	RSEG  ?PR?ICALL
?C?ICALL:
	MOV  	DPL,R1
	MOV  	DPH,R2
?C?ICALL2:
	PUSH 	DPL
	PUSH 	DPH
	RET  	
	END
