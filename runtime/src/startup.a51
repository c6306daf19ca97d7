; Start-up code (public ?C_STARTUP, which every module defining main names): the reset vector
; jumps here. It sets the stack above ?STACK, clears IDATA and the XDATA that the program's
; variables use, selects the PDATA page, sets the IDATA and XDATA reentrant-stack frame pointers
; (the PDATA one, ?C_PBP, lies in pbpstack.a51, which a program links only when it has a COMPACT
; reentrant function; the clearing of IDATA sets it to 0, the top of the PDATA page) and calls
; ?C_START: the initialisation module, or main itself when the program has no initialised data
; (the linker binds ?C_START to MAIN then). When main returns, the program stops in an endless
; loop.
;
; The XDATA cleared is the span the linker gives as ?C?XDATASTART and ?C?XDATALEN: from the lowest
; to the highest byte of the XDATA and PDATA segments it placed (variables _at_ an address, often
; a peripheral's registers, are not cleared). So C's statics without an initialiser start at zero
; in every space, and the start-up touches no XDATA that the program does not use.
;
; To adapt it for a board, copy this file (it lies in the tool chain's lib/ folder), change the
; numbers below, assemble it (jvAsm startup.a51) and link STARTUP.OBJ before the libraries. The
; reentrant stacks of COMPACT and LARGE and their sizes are in lib/pbpstack.a51 and in the model
; module lib/model_large.a51, adapted the same way.
$NOMOD51

NAME	STARTUP

SP	DATA	081H
P2	DATA	0A0H

; Bytes of internal RAM (IDATA) from address 0 that the start-up clears: 100H on an 8052, 80H on a
; chip with 128 bytes. The IDATA reentrant stack (SMALL) grows down from its end.
IDATALEN	EQU	100H

?C_TAMSKSTARTUP          SEGMENT CODE 
?STACK                   SEGMENT IDATA 
?DT?STARTUP              SEGMENT DATA 
	EXTRN	CODE (?C_START)
	EXTRN	NUMBER (?C?XDATASTART)
	EXTRN	NUMBER (?C?XDATALEN)
	EXTRN	NUMBER (?C?PDATASTART)
	EXTRN	XDATA (?C?XBPTOP)
	PUBLIC	?C_STARTUP
	PUBLIC	?C_IBP
	PUBLIC	?C_XBP

	RSEG  ?STACK
	DS	1

	RSEG  ?DT?STARTUP
?C_IBP:	DS	1			; IDATA frame pointer (SMALL reentrant functions)
?C_XBP:	DS	2			; XDATA frame pointer (LARGE), high byte first

	CSEG	AT	0
	LJMP	?C_STARTUP

	RSEG  ?C_TAMSKSTARTUP
?C_STARTUP:
	MOV  	SP,#LOW (?STACK-1)
	MOV  	R0,#LOW (IDATALEN-1)	; IDATA down to 1; R0 itself (address 0) ends as 0
	CLR  	A
IDATA_LOOP:
	MOV  	@R0,A
	DJNZ 	R0,IDATA_LOOP
	MOV  	DPTR,#?C?XDATASTART
	MOV  	R7,#LOW (?C?XDATALEN)
	MOV  	R6,#HIGH (?C?XDATALEN)
	LCALL	COUNT_LOOPS
	JZ   	XDATA_DONE
	CLR  	A
XDATA_LOOP:
	MOVX 	@DPTR,A
	INC  	DPTR
	DJNZ 	R7,XDATA_LOOP
	DJNZ 	R6,XDATA_LOOP
XDATA_DONE:
	MOV  	P2,#HIGH (?C?PDATASTART)
	MOV  	?C_IBP,#LOW (IDATALEN)
	MOV  	?C_XBP,#HIGH (?C?XBPTOP)
	MOV  	?C_XBP+1,#LOW (?C?XBPTOP)
	LCALL	?C_START
STOP:
	SJMP 	STOP

; R6:R7 = a byte count -> A = 0 when it is 0; otherwise R6 becomes the number of passes of the
; outer DJNZ loop around an inner DJNZ loop on R7 (R6 + 1 when R7 is not 0).
COUNT_LOOPS:
	MOV  	A,R7
	JZ   	COUNT_EVEN
	INC  	R6
	RET  	
COUNT_EVEN:
	MOV  	A,R6
	RET  	
	END
