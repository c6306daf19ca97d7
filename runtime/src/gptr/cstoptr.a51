; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?CSTPTR  ?C?CSTOPTR                  stores A; changes C, DPTR
$NOMOD51

NAME	?C?CSTOPTR

?PR??C?CSTOPTR           SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPWR)
	PUBLIC	?C?CSTOPTR

	RSEG  ?PR??C?CSTOPTR
?C?CSTOPTR:
	PUSH 	ACC
	LCALL	?C?GPOFF
	POP  	ACC
	LJMP 	?C?GPWR
	END
