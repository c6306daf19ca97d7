; Reentrant-stack frames in XDATA (?C_XBP, LARGE) and PDATA (?C_PBP, COMPACT). The stacks grow
; downwards; a frame starts with a 2-byte link holding the frame pointer of the caller (XDATA: high
; byte first; PDATA: the pointer, then a byte 0), so the function's variables begin at offset 2.
;   ?C?RET_PBPV    A = frame size + 2: as ?C?RET_XBPV for ?C_PBP; changes A; C kept
; R1..R7 (the arguments and return values) are kept by all of them.
$NOMOD51

NAME	?C?RET_PBPV

?PR??C?RET_PBPV          SEGMENT CODE 
	EXTRN	DATA (?C_PBP)
	PUBLIC	?C?RET_PBPV

	RSEG  ?PR??C?RET_PBPV
?C?RET_PBPV:
	PUSH 	PSW			; the carry may be the result
	ADD  	A,?C_PBP
	MOV  	?C_PBP,A
	POP  	PSW
	RET  	
	END
