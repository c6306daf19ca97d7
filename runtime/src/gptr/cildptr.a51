; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?CLDIPTR ?C?CLDIOPTR ?C?CILDPTR ?C?CILDOPTR   step in A; A = the byte; changes A, C, DPTR, R0
$NOMOD51

NAME	?C?CILDPTR

?PR??C?CILDPTR           SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?GPWR)
	PUBLIC	?C?CILDPTR
	PUBLIC	?C?CILDOPTR

	RSEG  ?PR??C?CILDPTR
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
	END
