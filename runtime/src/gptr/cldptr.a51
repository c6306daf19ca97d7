; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?CLDPTR  ?C?CLDOPTR                  A = the byte; changes A, C, DPTR
$NOMOD51

NAME	?C?CLDPTR

?PR??C?CLDPTR            SEGMENT CODE 
	EXTRN	CODE (?C?GPRD)
	PUBLIC	?C?CLDPTR

	RSEG  ?PR??C?CLDPTR
?C?CLDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	LJMP 	?C?GPRD
	END
