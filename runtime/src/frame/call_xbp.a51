; Reentrant-stack frames in XDATA (?C_XBP, LARGE) and PDATA (?C_PBP, COMPACT). The stacks grow
; downwards; a frame starts with a 2-byte link holding the frame pointer of the caller (XDATA: high
; byte first; PDATA: the pointer, then a byte 0), so the function's variables begin at offset 2.
;   ?C?CALL_XBP    function entry without a frame: pushes the link                changes A, B, C, DPTR, R0
;   ?C?CALL_XBPV   DPTR = -(frame size + 2): moves ?C_XBP down by it and stores the link there
$NOMOD51

NAME	?C?CALL_XBP

?PR??C?CALL_XBP          SEGMENT CODE 
	EXTRN	DATA (?C_XBP)
	PUBLIC	?C?CALL_XBP
	PUBLIC	?C?CALL_XBPV

	RSEG  ?PR??C?CALL_XBP
?C?CALL_XBP:
	MOV  	DPTR,#0FFFEH		; the link only
?C?CALL_XBPV:
	MOV  	A,?C_XBP+1
	ADD  	A,DPL
	MOV  	R0,A
	MOV  	A,?C_XBP
	ADDC 	A,DPH
	MOV  	B,A			; B R0 = the new frame pointer
	MOV  	DPL,R0
	MOV  	DPH,B
	MOV  	A,?C_XBP
	MOVX 	@DPTR,A
	INC  	DPTR
	MOV  	A,?C_XBP+1
	MOVX 	@DPTR,A
	MOV  	?C_XBP,B
	MOV  	?C_XBP+1,R0
	RET  	
	END
