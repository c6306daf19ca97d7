; Reentrant-stack frames in XDATA (?C_XBP, LARGE) and PDATA (?C_PBP, COMPACT). The stacks grow
; downwards; a frame starts with a 2-byte link holding the frame pointer of the caller (XDATA: high
; byte first; PDATA: the pointer, then a byte 0), so the function's variables begin at offset 2.
;   ?C?CALL_PBP    as ?C?CALL_XBP for ?C_PBP                                        changes A, C, R0
;   ?C?CALL_PBPV   A = -(frame size + 2)
$NOMOD51

NAME	?C?CALL_PBP

?PR??C?CALL_PBP          SEGMENT CODE 
	EXTRN	DATA (?C_PBP)
	PUBLIC	?C?CALL_PBP
	PUBLIC	?C?CALL_PBPV

	RSEG  ?PR??C?CALL_PBP
?C?CALL_PBP:
	MOV  	A,#0FEH
?C?CALL_PBPV:
	ADD  	A,?C_PBP
	MOV  	R0,A
	MOV  	A,?C_PBP
	MOVX 	@R0,A
	INC  	R0
	CLR  	A
	MOVX 	@R0,A
	DEC  	R0
	MOV  	?C_PBP,R0
	RET  	
	END
