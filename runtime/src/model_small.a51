; The memory model's part of the start-up, SMALL libraries: the PDATA page and the top of the
; XDATA reentrant stack, which a SMALL program uses only for functions declared reentrant with the
; LARGE model. It grows down from 0FFFFH (0FFFFH itself stays free: the simulator's interface);
; the PDATA reentrant stack (functions declared reentrant with the COMPACT model) is the module of
; pbpstack.a51, at the top of PDATA page 0.
$NOMOD51

NAME	MODEL_SMALL

	PUBLIC	?C?PDATASTART
	PUBLIC	?C?XBPTOP

?C?PDATASTART	EQU	0		; the PDATA page is the high byte
?C?XBPTOP	XDATA	0FFFFH
	END
