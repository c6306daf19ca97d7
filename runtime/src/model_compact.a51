; The memory model's part of the start-up, COMPACT libraries: the PDATA page. The PDATA reentrant
; stack is the module of pbpstack.a51, which the linker takes only for a program that has a
; reentrant function. The XDATA reentrant stack (functions declared reentrant with the LARGE model)
; grows down from 0FFFFH (0FFFFH itself stays free: the simulator's interface).
;
; To adapt it, copy this file from the tool chain's lib/ folder, change the numbers, assemble it
; (jvAsm model_compact.a51) and link MODEL_COMPACT.OBJ before the libraries.
$NOMOD51

NAME	MODEL_COMPACT

	PUBLIC	?C?PDATASTART
	PUBLIC	?C?XBPTOP

?C?PDATASTART	EQU	0		; the PDATA page is the high byte (link with PDATA(0))
?C?XBPTOP	XDATA	0FFFFH
	END
