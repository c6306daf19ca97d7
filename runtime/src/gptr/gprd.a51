; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
; Shared: ?C?GPRD reads A from memory type R3 at DPTR, ?C?GPWR writes A there (A kept), both
; changing C and, for IDATA and PDATA, DPH; ?C?GPOFF adds R2:R1 to DPTR (changes A, C);
$NOMOD51

NAME	?C?GPRD

?PR??C?GPRD              SEGMENT CODE 
	PUBLIC	?C?GPRD

	RSEG  ?PR??C?GPRD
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
	END
