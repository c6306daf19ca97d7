; Start-up code (public ?C_STARTUP, which every module defining main names): the reset vector
; jumps here. It sets the stack above ?STACK, clears all of IDATA and the external RAM the memory
; model uses (the ?C?XDATA... and ?C?PDATA... numbers of the model module), selects the PDATA page,
; sets the reentrant-stack frame pointers to the tops of their stacks and calls ?C_START: the
; initialisation module, or main itself when the program has no initialised data (the linker binds
; ?C_START to MAIN then). When main returns, the program stops in an endless loop.
$NOMOD51

NAME	STARTUP

SP	DATA	081H
P2	DATA	0A0H

; Tops of the reentrant stacks (they grow downwards; the first frame ends just below the top).
IBPSTACKTOP	EQU	0		; above 0FFH: a 256-byte IDATA (80H for a 128-byte one)
PBPSTACKTOP	EQU	0		; above the last byte of the PDATA page
XBPSTACKTOP	EQU	0FFFFH		; 0FFFFH itself stays free (the simulator's interface)

?C_TAMSKSTARTUP          SEGMENT CODE 
?STACK                   SEGMENT IDATA 
?DT?STARTUP              SEGMENT DATA 
	EXTRN	CODE (?C_START)
	EXTRN	NUMBER (?C?XDATASTART)
	EXTRN	NUMBER (?C?XDATALEN)
	EXTRN	NUMBER (?C?PDATASTART)
	EXTRN	NUMBER (?C?PDATALEN)
	PUBLIC	?C_STARTUP
	PUBLIC	?C_IBP
	PUBLIC	?C_PBP
	PUBLIC	?C_XBP

	RSEG  ?STACK
	DS	1

	RSEG  ?DT?STARTUP
?C_IBP:	DS	1			; IDATA frame pointer (SMALL reentrant functions)
?C_PBP:	DS	1			; PDATA frame pointer (COMPACT)
?C_XBP:	DS	2			; XDATA frame pointer (LARGE), high byte first

	CSEG	AT	0
	LJMP	?C_STARTUP

	RSEG  ?C_TAMSKSTARTUP
?C_STARTUP:
	MOV  	SP,#LOW (?STACK-1)
	MOV  	R0,#0FFH		; IDATA 0FFH down to 1; R0 itself (address 0) ends as 0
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
	MOV  	R0,#LOW (?C?PDATASTART)
	MOV  	R7,#LOW (?C?PDATALEN)
	MOV  	R6,#HIGH (?C?PDATALEN)
	LCALL	COUNT_LOOPS
	JZ   	PDATA_DONE
	CLR  	A
PDATA_LOOP:
	MOVX 	@R0,A
	INC  	R0
	DJNZ 	R7,PDATA_LOOP
	DJNZ 	R6,PDATA_LOOP
PDATA_DONE:
	MOV  	?C_IBP,#LOW (IBPSTACKTOP)
	MOV  	?C_PBP,#LOW (PBPSTACKTOP)
	MOV  	?C_XBP,#HIGH (XBPSTACKTOP)
	MOV  	?C_XBP+1,#LOW (XBPSTACKTOP)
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
