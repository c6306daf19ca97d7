; Reentrant-stack frames in XDATA (?C_XBP, LARGE) and PDATA (?C_PBP, COMPACT). The stacks grow
; downwards; a frame starts with a 2-byte link holding the frame pointer of the caller (XDATA: high
; byte first; PDATA: the pointer, then a byte 0), so the function's variables begin at offset 2.
;   ?C?CALL_XBP    function entry without a frame: pushes the link                changes A, B, C, DPTR, R0
;   ?C?CALL_XBPV   DPTR = -(frame size + 2): moves ?C_XBP down by it and stores the link there
;   ?C?RET_XBP     reached by LJMP at the function's exit: drops the link (DPTR = 2, then as the V form)
;   ?C?RET_XBPV    DPTR = frame size + 2: ?C_XBP += DPTR, dropping the frame with its link, then RET;
;                  changes DPTR; A and C kept
;   ?C?ADDXBP      ?C_XBP = ?C_XBP + DPTR (signed), DPTR = the new ?C_XBP           changes A, C
;   ?C?XBPOFF      DPTR = ?C_XBP + DPTR (a frame variable's address)               changes A, C
;   ?C?CALL_PBP    as ?C?CALL_XBP for ?C_PBP                                        changes A, C, R0
;   ?C?CALL_PBPV   A = -(frame size + 2)
;   ?C?RET_PBP     as ?C?RET_XBP for ?C_PBP; changes nothing else
;   ?C?RET_PBPV    A = frame size + 2: as ?C?RET_XBPV for ?C_PBP; changes A; C kept
; R1..R7 (the arguments and return values) are kept by all of them.
$NOMOD51

NAME	FRAME

?PR?FRAME                SEGMENT CODE 
	EXTRN	DATA (?C_XBP)
	EXTRN	DATA (?C_PBP)
	PUBLIC	?C?CALL_XBP
	PUBLIC	?C?CALL_XBPV
	PUBLIC	?C?RET_XBP
	PUBLIC	?C?RET_XBPV
	PUBLIC	?C?ADDXBP
	PUBLIC	?C?XBPOFF
	PUBLIC	?C?CALL_PBP
	PUBLIC	?C?CALL_PBPV
	PUBLIC	?C?RET_PBP
	PUBLIC	?C?RET_PBPV

	RSEG  ?PR?FRAME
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

?C?XBPOFF:
	MOV  	A,DPL
	ADD  	A,?C_XBP+1
	MOV  	DPL,A
	MOV  	A,DPH
	ADDC 	A,?C_XBP
	MOV  	DPH,A
	RET  	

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

?C?RET_PBP:
	INC  	?C_PBP			; the link only; A and the flags kept
	INC  	?C_PBP
	RET  	
?C?RET_PBPV:
	PUSH 	PSW			; the carry may be the result
	ADD  	A,?C_PBP
	MOV  	?C_PBP,A
	POP  	PSW
	RET  	
	END
