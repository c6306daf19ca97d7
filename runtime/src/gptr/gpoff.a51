; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
; changing C and, for IDATA and PDATA, DPH; ?C?GPOFF adds R2:R1 to DPTR (changes A, C);
$NOMOD51

NAME	?C?GPOFF

?PR??C?GPOFF             SEGMENT CODE 
	PUBLIC	?C?GPOFF

	RSEG  ?PR??C?GPOFF
?C?GPOFF:
	MOV  	A,DPL
	ADD  	A,R1
	MOV  	DPL,A
	MOV  	A,DPH
	ADDC 	A,R2
	MOV  	DPH,A
	RET  	
	END
