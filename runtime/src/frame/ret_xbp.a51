; Reentrant-stack frames in XDATA (?C_XBP, LARGE) and PDATA (?C_PBP, COMPACT). The stacks grow
; downwards; a frame starts with a 2-byte link holding the frame pointer of the caller (XDATA: high
; byte first; PDATA: the pointer, then a byte 0), so the function's variables begin at offset 2.
;   ?C?RET_XBP     reached by LJMP at the function's exit: drops the link (DPTR = 2, then as the V form)
;   ?C?RET_XBPV    DPTR = frame size + 2: ?C_XBP += DPTR, dropping the frame with its link, then RET;
;                  changes DPTR; A and C kept
; R1..R7 (the arguments and return values) are kept by all of them.
$NOMOD51

NAME	?C?RET_XBP

?PR??C?RET_XBP           SEGMENT CODE 
	EXTRN	DATA (?C_XBP)
	PUBLIC	?C?RET_XBP
	PUBLIC	?C?RET_XBPV

	RSEG  ?PR??C?RET_XBP
?C?RET_XBP:
	MOV  	DPTR,#2			; the link only
?C?RET_XBPV:
	PUSH 	PSW			; the carry may be the result
	PUSH 	ACC			; so may A (a function that returns in A)
	MOV  	A,?C_XBP+1
	ADD  	A,DPL
	MOV  	?C_XBP+1,A
	MOV  	A,?C_XBP
	ADDC 	A,DPH
	MOV  	?C_XBP,A
	POP  	ACC
	POP  	PSW
	RET  	
	END
