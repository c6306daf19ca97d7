; Reentrant-stack frames in XDATA (?C_XBP, LARGE) and PDATA (?C_PBP, COMPACT). The stacks grow
; downwards; a frame starts with a 2-byte link holding the frame pointer of the caller (XDATA: high
; byte first; PDATA: the pointer, then a byte 0), so the function's variables begin at offset 2.
;   ?C?XBPOFF      DPTR = ?C_XBP + DPTR (a frame variable's address)               changes A, C
$NOMOD51

NAME	?C?XBPOFF

?PR??C?XBPOFF            SEGMENT CODE 
	EXTRN	DATA (?C_XBP)
	PUBLIC	?C?XBPOFF

	RSEG  ?PR??C?XBPOFF
?C?XBPOFF:
	MOV  	A,DPL
	ADD  	A,?C_XBP+1
	MOV  	DPL,A
	MOV  	A,DPH
	ADDC 	A,?C_XBP
	MOV  	DPH,A
	RET  	
	END
