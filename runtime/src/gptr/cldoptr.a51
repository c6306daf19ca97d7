; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?CLDPTR  ?C?CLDOPTR                  A = the byte; changes A, C, DPTR
$NOMOD51

NAME	?C?CLDOPTR

?PR??C?CLDOPTR           SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	PUBLIC	?C?CLDOPTR

	RSEG  ?PR??C?CLDOPTR
?C?CLDOPTR:
	LCALL	?C?GPOFF
	LJMP 	?C?GPRD
	END
