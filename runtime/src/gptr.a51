; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?CLDPTR  ?C?CLDOPTR                  A = the byte; changes A, C, DPTR
;   ?C?CLDIPTR ?C?CLDIOPTR ?C?CILDPTR ?C?CILDOPTR   step in A; A = the byte; changes A, C, DPTR, R0
;   ?C?CSTPTR  ?C?CSTOPTR                  stores A; changes C, DPTR
;   ?C?ILDPTR  ?C?ILDOPTR                  A = high byte, B = low byte; changes A, B, C, DPTR
;   ?C?ILDIPTR ?C?ILDIOPTR ?C?IILDPTR ?C?IILDOPTR   step in A (high) and B (low); the int in A, B;
;                                          changes A, B, C, F0, R0, DPTR
;   ?C?ISTPTR  ?C?ISTOPTR                  stores A (high) and B (low); changes A, C, DPTR
;   ?C?ILDIX   ?C?IILDX                    the int step forms for XDATA at DPTR (DPTR kept);
;                                          changes A, B, C, F0, R0
; Shared: ?C?GPRD reads A from memory type R3 at DPTR, ?C?GPWR writes A there (A kept), both
; changing C and, for IDATA and PDATA, DPH; ?C?GPOFF adds R2:R1 to DPTR (changes A, C);
; ?C?DPDEC steps DPTR back by one, keeping A and C.
$NOMOD51

NAME	GPTR

?PR?GPTR                 SEGMENT CODE 
	PUBLIC	?C?GPRD
	PUBLIC	?C?GPWR
	PUBLIC	?C?GPOFF
	PUBLIC	?C?DPDEC
	PUBLIC	?C?ISTEP
	PUBLIC	?C?CLDPTR
	PUBLIC	?C?CLDOPTR
	PUBLIC	?C?CLDIPTR
	PUBLIC	?C?CLDIOPTR
	PUBLIC	?C?CILDPTR
	PUBLIC	?C?CILDOPTR
	PUBLIC	?C?CSTPTR
	PUBLIC	?C?CSTOPTR
	PUBLIC	?C?ILDPTR
	PUBLIC	?C?ILDOPTR
	PUBLIC	?C?ILDIPTR
	PUBLIC	?C?ILDIOPTR
	PUBLIC	?C?IILDPTR
	PUBLIC	?C?IILDOPTR
	PUBLIC	?C?ISTPTR
	PUBLIC	?C?ISTOPTR
	PUBLIC	?C?ILDIX
	PUBLIC	?C?IILDX

	RSEG  ?PR?GPTR
; Memory type 01H XDATA, 00H IDATA (address DPL), 0FEH PDATA (address DPL, page P2), others CODE.
; For IDATA and PDATA, R1 is saved in DPH while it addresses the byte.
?C?GPRD:
	CJNE 	R3,#1,GPRD_1
	MOVX 	A,@DPTR
	RET  	
GPRD_1:
	JNC  	GPRD_2
	MOV  	DPH,R1
	MOV  	R1,DPL
	MOV  	A,@R1
	MOV  	R1,DPH
	RET  	
GPRD_2:
	CJNE 	R3,#0FEH,GPRD_3
	MOV  	DPH,R1
	MOV  	R1,DPL
	MOVX 	A,@R1
	MOV  	R1,DPH
	RET  	
GPRD_3:
	CLR  	A
	MOVC 	A,@A+DPTR
	RET  	

?C?GPWR:
	CJNE 	R3,#1,GPWR_1
	MOVX 	@DPTR,A
	RET  	
GPWR_1:
	JNC  	GPWR_2
	MOV  	DPH,R1
	MOV  	R1,DPL
	MOV  	@R1,A
	MOV  	R1,DPH
	RET  	
GPWR_2:
	CJNE 	R3,#0FEH,GPWR_3
	MOV  	DPH,R1
	MOV  	R1,DPL
	MOVX 	@R1,A
	MOV  	R1,DPH
GPWR_3:
	RET  	

?C?GPOFF:
	MOV  	A,DPL
	ADD  	A,R1
	MOV  	DPL,A
	MOV  	A,DPH
	ADDC 	A,R2
	MOV  	DPH,A
	RET  	

?C?DPDEC:
	XCH  	A,DPL
	JNZ  	DPDEC_1
	DEC  	DPH
DPDEC_1:
	DEC  	A
	XCH  	A,DPL
	RET  	

?C?CLDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	LJMP 	?C?GPRD
?C?CLDOPTR:
	LCALL	?C?GPOFF
	LJMP 	?C?GPRD

?C?CLDIPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	CLDI
?C?CLDIOPTR:
	MOV  	R0,A
	LCALL	?C?GPOFF
	MOV  	A,R0
CLDI:
	MOV  	R0,A			; the step
	LCALL	?C?GPRD
	XCH  	A,R0			; R0 = the byte before the step
	ADD  	A,R0
	LCALL	?C?GPWR
	MOV  	A,R0
	RET  	

?C?CILDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	CILD
?C?CILDOPTR:
	MOV  	R0,A
	LCALL	?C?GPOFF
	MOV  	A,R0
CILD:
	MOV  	R0,A
	LCALL	?C?GPRD
	ADD  	A,R0
	LJMP 	?C?GPWR

?C?CSTPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	LJMP 	?C?GPWR
?C?CSTOPTR:
	PUSH 	ACC
	LCALL	?C?GPOFF
	POP  	ACC
	LJMP 	?C?GPWR

?C?ILDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	ILD
?C?ILDOPTR:
	LCALL	?C?GPOFF
ILD:
	LCALL	?C?GPRD			; the high byte
	PUSH 	ACC
	INC  	DPTR
	LCALL	?C?GPRD
	MOV  	B,A
	POP  	ACC
	RET  	

?C?ILDIPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	CLR  	F0
	SJMP 	?C?ISTEP
?C?ILDIOPTR:
	CLR  	F0
	SJMP 	ISTEP_OFF
?C?IILDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SETB 	F0
	SJMP 	?C?ISTEP
?C?IILDOPTR:
	SETB 	F0
ISTEP_OFF:
	PUSH 	ACC
	LCALL	?C?GPOFF
	POP  	ACC
; ?C?ISTEP: DPTR = the int (memory type R3), A (high) B (low) = the step, F0 = give the value
; after the step; A, B = the int. Changes A, B, C, R0, DPTR.
?C?ISTEP:
	PUSH 	ACC			; the step's high byte
	INC  	DPTR
	MOV  	R0,B
	LCALL	?C?GPRD			; the low byte
	MOV  	B,A
	ADD  	A,R0
	PUSH 	PSW			; the carry into the high byte
	LCALL	?C?GPWR
	JNB  	F0,ISTEP_1
	MOV  	B,A
ISTEP_1:
	LCALL	?C?DPDEC
	LCALL	?C?GPRD			; the high byte
	MOV  	R0,A
	POP  	PSW
	POP  	ACC
	ADDC 	A,R0
	LCALL	?C?GPWR
	JB   	F0,ISTEP_2
	MOV  	A,R0
ISTEP_2:
	RET  	

?C?ISTPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	IST
?C?ISTOPTR:
	PUSH 	ACC
	LCALL	?C?GPOFF
	POP  	ACC
IST:
	LCALL	?C?GPWR
	INC  	DPTR
	MOV  	A,B
	LJMP 	?C?GPWR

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
