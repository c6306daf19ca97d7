; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?ISTPTR  ?C?ISTOPTR                  stores A (high) and B (low); changes A, C, DPTR
$NOMOD51

NAME	?C?ISTPTR

?PR??C?ISTPTR            SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPWR)
	PUBLIC	?C?ISTPTR
	PUBLIC	?C?ISTOPTR

	RSEG  ?PR??C?ISTPTR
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
	END
