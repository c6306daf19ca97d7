; Reentrant-stack frames in XDATA (?C_XBP, LARGE) and PDATA (?C_PBP, COMPACT). The stacks grow
; downwards; a frame starts with a 2-byte link holding the frame pointer of the caller (XDATA: high
; byte first; PDATA: the pointer, then a byte 0), so the function's variables begin at offset 2.
;   ?C?RET_PBP     as ?C?RET_XBP for ?C_PBP; changes nothing else
$NOMOD51

NAME	?C?RET_PBP

?PR??C?RET_PBP           SEGMENT CODE 
	EXTRN	DATA (?C_PBP)
	PUBLIC	?C?RET_PBP

	RSEG  ?PR??C?RET_PBP
?C?RET_PBP:
	INC  	?C_PBP			; the link only; A and the flags kept
	INC  	?C_PBP
	RET  	
	END
