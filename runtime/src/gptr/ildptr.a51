; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
;   ?C?ILDPTR  ?C?ILDOPTR                  A = high byte, B = low byte; changes A, B, C, DPTR
$NOMOD51

NAME	?C?ILDPTR

?PR??C?ILDPTR            SEGMENT CODE 
	EXTRN	CODE (?C?GPOFF)
	EXTRN	CODE (?C?GPRD)
	PUBLIC	?C?ILDPTR
	PUBLIC	?C?ILDOPTR

	RSEG  ?PR??C?ILDPTR
?C?ILDPTR:
	MOV  	DPL,R1
	MOV  	DPH,R2
	SJMP 	ILD
?C?ILDOPTR:
	LCALL	?C?GPOFF
ILD:
	LCALL	?C?GPRD			; the high byte
	PUSH 	ACC
	INC  	DPTR
	LCALL	?C?GPRD
	MOV  	B,A
	POP  	ACC
	RET  	
	END
