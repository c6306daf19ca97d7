; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
; Shared: ?C?GPRD reads A from memory type R3 at DPTR, ?C?GPWR writes A there (A kept), both
; changing C and, for IDATA and PDATA, DPH; ?C?GPOFF adds R2:R1 to DPTR (changes A, C);
$NOMOD51

NAME	?C?GPWR

?PR??C?GPWR              SEGMENT CODE 
	PUBLIC	?C?GPWR

	RSEG  ?PR??C?GPWR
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
	END
