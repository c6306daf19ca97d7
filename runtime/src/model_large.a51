; The memory model's part of the start-up, LARGE libraries: the PDATA page and the XDATA
; reentrant stack, a segment of its own that the linker places among the XDATA variables, within
; the XDATA ranges a board's link gives (and reports, L107, when they are full). The PDATA
; reentrant stack (functions declared reentrant with the COMPACT model) is the module of
; pbpstack.a51, at the top of PDATA page 0.
;
; To adapt it, copy this file from the tool chain's lib/ folder, change the numbers, assemble it
; (jvAsm model_large.a51) and link MODEL_LARGE.OBJ before the libraries.
$NOMOD51

NAME	MODEL_LARGE

; Bytes of XDATA reserved for the frames of reentrant functions. 0 reserves none (for a program
; without reentrant functions of the LARGE model): the stack's top is then 0FFFFH, as in SMALL,
; and no stack segment is made (the linker refuses an empty one, L109).
XBPSTACKSIZE	EQU	100H

	PUBLIC	?C?PDATASTART
	PUBLIC	?C?XBPTOP

?C?PDATASTART	EQU	0		; the PDATA page is the high byte

IF XBPSTACKSIZE
?XD?XBPSTACK             SEGMENT XDATA 
	RSEG  ?XD?XBPSTACK
	DS	XBPSTACKSIZE
?C?XBPTOP:				; the stack grows down from here
ELSE
?C?XBPTOP	XDATA	0FFFFH
ENDIF
	END
