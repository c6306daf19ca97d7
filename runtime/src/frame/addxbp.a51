; Reentrant-stack frames in XDATA (?C_XBP, LARGE) and PDATA (?C_PBP, COMPACT). The stacks grow
; downwards; a frame starts with a 2-byte link holding the frame pointer of the caller (XDATA: high
; byte first; PDATA: the pointer, then a byte 0), so the function's variables begin at offset 2.
;   ?C?ADDXBP      ?C_XBP = ?C_XBP + DPTR (signed), DPTR = the new ?C_XBP           changes A, C
$NOMOD51

NAME	?C?ADDXBP

?PR??C?ADDXBP            SEGMENT CODE 
	EXTRN	DATA (?C_XBP)
	PUBLIC	?C?ADDXBP

	RSEG  ?PR??C?ADDXBP
?C?ADDXBP:
	MOV  	A,?C_XBP+1
	ADD  	A,DPL
	MOV  	?C_XBP+1,A
	MOV  	DPL,A
	MOV  	A,?C_XBP
	ADDC 	A,DPH
	MOV  	?C_XBP,A
	MOV  	DPH,A
	RET  	
	END
