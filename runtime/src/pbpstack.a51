; The PDATA reentrant stack: its frame pointer ?C_PBP and the bytes kept for it at the top of the
; PDATA page. Functions declared reentrant with the COMPACT model (every reentrant function of a
; COMPACT program) refer to ?C_PBP, and so the linker takes this module from the run-time library
; only for a program that has such a function: a program without one keeps the whole page for its
; variables. The stack grows down from the top of the page; the start-up's clearing of IDATA
; leaves ?C_PBP 0, which is that top (the first frame's link lies at 0FEH and 0FFH of the page).
; The bytes kept are an absolute segment at the top of the page, so the linker places the PDATA
; and XDATA variables below and beside it and never under it, and warns (L18) when the page's
; variables do not fit below it.
;
; To adapt it, copy this file from the tool chain's lib/ folder, change the numbers, assemble it
; (jvAsm pbpstack.a51) and link PBPSTACK.OBJ before the libraries.
$NOMOD51

NAME	PBPSTACK

; Bytes of the PDATA page kept for the frames of reentrant functions. 0 keeps none: the stack then
; shares the page's free bytes above the variables unguarded.
PBPSTACKSIZE	EQU	80H
; The end of the PDATA page (its last byte + 1): the page of ?C?PDATASTART in the model module
; (model_compact.a51, page 0 as shipped) and of the link's PDATA control.
PBPSTACKTOP	EQU	100H

?DT?PBPSTACK             SEGMENT DATA 
	PUBLIC	?C_PBP

	RSEG  ?DT?PBPSTACK
?C_PBP:	DS	1			; PDATA frame pointer, 0 at the start: the top of the page

IF PBPSTACKSIZE
?PD?PBPSTACK             SEGMENT XDATA AT PBPSTACKTOP - PBPSTACKSIZE
	RSEG  ?PD?PBPSTACK
	DS	PBPSTACKSIZE
ENDIF
	END
