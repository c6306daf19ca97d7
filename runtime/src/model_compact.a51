; The memory model's part of the start-up, COMPACT libraries: the PDATA page and the PDATA
; reentrant stack, a segment of its own in the PDATA page, so that the linker places the PDATA and
; XDATA variables beside it and never under it (and warns, L18, when page and stack do not fit).
; The XDATA reentrant stack (functions declared reentrant with the LARGE model) grows down from
; 0FFFFH (0FFFFH itself stays free: the simulator's interface).
;
; To adapt it, copy this file from the tool chain's lib/ folder, change the numbers, assemble it
; (jvAsm model_compact.a51) and link MODEL_COMPACT.OBJ before the libraries.
$NOMOD51

NAME	MODEL_COMPACT

; Bytes of the PDATA page reserved for the frames of reentrant functions. 0 reserves none (for a
; program without reentrant functions of the COMPACT model): the stack's top is then the top of
; the page, as in SMALL, and no stack segment is made (the linker refuses an empty one, L109).
PBPSTACKSIZE	EQU	80H

	PUBLIC	?C?PDATASTART
	PUBLIC	?C?PBPTOP
	PUBLIC	?C?XBPTOP

?C?PDATASTART	EQU	0		; the PDATA page is the high byte (link with PDATA(0))
?C?XBPTOP	XDATA	0FFFFH

IF PBPSTACKSIZE
?PD?PBPSTACK             SEGMENT XDATA INPAGE 
	RSEG  ?PD?PBPSTACK
	DS	PBPSTACKSIZE
?C?PBPTOP:				; the stack grows down from here
ELSE
?C?PBPTOP	XDATA	0		; low byte 0: above the page's last byte
ENDIF
	END
