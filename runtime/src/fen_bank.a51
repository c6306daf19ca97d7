; Bank-switch module: the routines that the linker's interbank table jumps to when a call enters a
; code bank, and the configuration the linker reads from its publics. fennic links FEN_BANK.OBJ,
; this module assembled with the numbers below, whenever a program uses code banks (BANKn controls
; or BANKn {...} input groups) and links no module ?BANK?SWITCHING of its own.
;
; The banks are selected by BANKMASK bits of a port, the special-function register at BANKPORT:
; bank k sets them to k * BANKFACTOR, the others stay as they are. An interbank entry loads the
; target's address into DPTR and jumps to ?B_BANKk of the target's bank: ?B_BANKk keeps the
; caller's bank bits on the stack, pushes a return into this module, selects bank k and jumps to
; the target; when the target returns, the caller's bank is selected again and the return goes on
; to the caller. The switch changes A, B and DPTR on the way in (no argument travels there) and
; only B on the way back: the return values in R1..R7, A and C reach the caller. The stack holds 3
; bytes more for each banked call in progress.
;
; To adapt it for a board, copy this file (it lies in the tool chain's lib/ folder), change the
; numbers below, assemble it (jvAsm fen_bank.a51) and link FEN_BANK.OBJ with the program's modules
; (fennic then takes it instead of its own). The module places its code and the interbank table in
; the common area, which every bank sees.
$NOMOD51

NAME	?BANK?SWITCHING

; The number of code banks the program may use (2 to 4): bank k is switched in by ?B_BANKk.
NBANKS		EQU	2
; The port whose bits select the bank: P1.
BANKPORT	EQU	090H
; Its bits that select the bank, and the value of those bits for bank 1 (bank k: k * BANKFACTOR).
BANKMASK	EQU	001H
BANKFACTOR	EQU	001H

; What the linker reads: mode 0 is a bank port among the special-function registers (no XDATA
; latch: ?B_XDATAPORT 0), the number of banks, the mask, the port's address, the factor, and per
; bank its switch routine (?B_BANKk) and the port bits it sets (?B_SWITCHk).
?B_MODE		EQU	0
?B_NBANKS	EQU	NBANKS
?B_MASK		EQU	BANKMASK
?B_CURRENTBANK	EQU	BANKPORT
?B_FACTOR	EQU	BANKFACTOR
?B_XDATAPORT	EQU	0
?B_SWITCH0	EQU	0 * BANKFACTOR
?B_SWITCH1	EQU	1 * BANKFACTOR
	PUBLIC	?BANK?SWITCHING
	PUBLIC	?B_MODE, ?B_NBANKS, ?B_MASK, ?B_CURRENTBANK, ?B_FACTOR, ?B_XDATAPORT
	PUBLIC	?B_BANK0, ?B_BANK1, ?B_SWITCH0, ?B_SWITCH1
	IF NBANKS GT 2
?B_SWITCH2	EQU	2 * BANKFACTOR
	PUBLIC	?B_BANK2, ?B_SWITCH2
	ENDIF
	IF NBANKS GT 3
?B_SWITCH3	EQU	3 * BANKFACTOR
	PUBLIC	?B_BANK3, ?B_SWITCH3
	ENDIF

; The linker appends the interbank table to this segment.
?BANK?SELECT		SEGMENT CODE
	RSEG  ?BANK?SELECT
?BANK?SWITCHING:
?B_BANK0:
	MOV  	A,#?B_SWITCH0
	SJMP 	ENTER_BANK
?B_BANK1:
	MOV  	A,#?B_SWITCH1
	IF NBANKS GT 2
	SJMP 	ENTER_BANK
?B_BANK2:
	MOV  	A,#?B_SWITCH2
	ENDIF
	IF NBANKS GT 3
	SJMP 	ENTER_BANK
?B_BANK3:
	MOV  	A,#?B_SWITCH3
	ENDIF
; A = the port bits of the target's bank, DPTR = the target.
ENTER_BANK:
	MOV  	B,A
	MOV  	A,BANKPORT
	ANL  	A,#BANKMASK
	PUSH 	ACC			; the caller's bank
	MOV  	A,#LOW (LEAVE_BANK)
	PUSH 	ACC
	MOV  	A,#HIGH (LEAVE_BANK)
	PUSH 	ACC			; the target returns to LEAVE_BANK
	ANL  	BANKPORT,#LOW (NOT BANKMASK)
	MOV  	A,B
	ORL  	BANKPORT,A
	CLR  	A
	JMP  	@A+DPTR
; The target has returned: the caller's bank again, then on to the caller.
LEAVE_BANK:
	MOV  	B,A
	POP  	ACC
	ANL  	BANKPORT,#LOW (NOT BANKMASK)
	ORL  	BANKPORT,A
	MOV  	A,B
	RET  	
	END
