; Char and int loads and stores through generic pointers (R3 memory type, R2 high, R1 low), and the
; byte access shared by every generic-pointer routine. The ...OPTR forms add the offset in DPTR to
; the pointer first; the step forms add a step to the object and return the value from before
; (...LDI..., post-step) or after (...ILD..., pre-step) the step.
; ?C?DPDEC steps DPTR back by one, keeping A and C.
$NOMOD51

NAME	?C?DPDEC

?PR??C?DPDEC             SEGMENT CODE 
	PUBLIC	?C?DPDEC

	RSEG  ?PR??C?DPDEC
?C?DPDEC:
	XCH  	A,DPL
	JNZ  	DPDEC_1
	DEC  	DPH
DPDEC_1:
	DEC  	A
	XCH  	A,DPL
	RET  	
	END
