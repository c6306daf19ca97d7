; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?ILDIX   ?C?IILDX                    the int step forms for XDATA at DPTR (DPTR kept);
;                                          changes A, B, C, F0, R0
; Shared: ?C?GPRD reads A from memory type R3 at DPTR, ?C?GPWR writes A there (A kept), both
; changing C and, for IDATA and PDATA, DPH; ?C?GPOFF adds R2:R1 to DPTR (changes A, C);
$NOMOD51

NAME	?C?ILDIX

?PR??C?ILDIX             SEGMENT CODE 
	EXTRN	CODE (?C?DPDEC)
	PUBLIC	?C?ILDIX
	PUBLIC	?C?IILDX

	RSEG  ?PR??C?ILDIX
?C?ILDIX:
	CLR  	F0
	SJMP 	XSTEP
?C?IILDX:
	SETB 	F0
; DPTR = the XDATA int (kept), A (high) B (low) = the step, F0 = give the value after the step.
XSTEP:
	PUSH 	ACC
	INC  	DPTR
	MOVX 	A,@DPTR			; the low byte
	XCH  	A,B
	ADD  	A,B
	MOVX 	@DPTR,A
	JNB  	F0,XSTEP_1
	MOV  	B,A
XSTEP_1:
	LCALL	?C?DPDEC
	MOVX 	A,@DPTR			; the high byte
	MOV  	R0,A
	POP  	ACC
	ADDC 	A,R0
	MOVX 	@DPTR,A
	JB   	F0,XSTEP_2
	MOV  	A,R0
XSTEP_2:
	RET  	
	END
