; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?CSTPTR  ?C?CSTOPTR                  stores A; changes C, DPTR
$NOMOD51

NAME	?C?CSTPTR

?PR??C?CSTPTR            SEGMENT CODE 
	EXTRN	CODE (?C?GPWR)
	PUBLIC	?C?CSTPTR

	RSEG  ?PR??C?CSTPTR
?C?CSTPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	LJMP 	?C?GPWR
	END
