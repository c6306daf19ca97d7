; The memory model's part of the start-up, LARGE libraries: the PDATA page and the XDATA
; reentrant stack, a segment of its own that the linker places among the XDATA variables, within
; the XDATA ranges a board's link gives (and reports, L107, when they are full). The PDATA
; reentrant stack (functions declared reentrant with the COMPACT model) grows down from the top of
; PDATA page 0.
;
; To adapt it, copy this file from the tool chain's lib/ folder, change the numbers, assemble it
; (jvAsm model_large.a51) and link MODEL_LARGE.OBJ before the libraries.
$NOMOD51

NAME	MODEL_LARGE

; Bytes of XDATA reserved for the frames of reentrant functions.
XBPSTACKSIZE	EQU	100H

?XD?XBPSTACK             SEGMENT XDATA 
	PUBLIC	?C?PDATASTART
	PUBLIC	?C?PBPTOP
	PUBLIC	?C?XBPTOP

?C?PDATASTART	EQU	0		; the PDATA page is the high byte
?C?PBPTOP	XDATA	0		; low byte 0: above the page's last byte

	RSEG  ?XD?XBPSTACK
	DS	XBPSTACKSIZE
?C?XBPTOP:				; the stack grows down from here
	END
