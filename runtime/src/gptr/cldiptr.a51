; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?CLDIPTR ?C?CLDIOPTR ?C?CILDPTR ?C?CILDOPTR   step in A; A = the byte; changes A, C, DPTR, R0
$NOMOD51

NAME	?C?CLDIPTR

?PR??C?CLDIPTR           SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?GPWR)
	PUBLIC	?C?CLDIPTR
	PUBLIC	?C?CLDIOPTR

	RSEG  ?PR??C?CLDIPTR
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
	END
