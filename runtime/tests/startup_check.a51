; A program in assembler that proves the start-up and initialisation modules: its table part
; (which it starts with ?C_INITSEGSTART, as the linker does) initialises IDATA, DATA with a long
; entry, XDATA, PDATA and two bits; MAIN checks them, the reentrant frame pointers (the tops the
; start-up and the model module give; the PDATA one 0, the top of the page) and the stack, prints
; "startup: PASS" or "startup: FAIL c" (c names the check) and stops the simulator. It also
; stands in for the linker's XDATA span of the start-up's clearing (?C?XDATASTART, ?C?XDATALEN):
; the XDATA variable it initialises.
$NOMOD51

NAME	STARTUP_CHECK

SP	DATA	081H
SCON	DATA	098H
SBUF	DATA	099H
TMOD	DATA	089H
TH1	DATA	08DH
PCON	DATA	087H
TR1	BIT	088H.6
TI	BIT	098H.1

XVAR	EQU	0100H			; XDATA
PVAR	EQU	0010H			; PDATA page 0

?PR?MAIN                 SEGMENT CODE 
?C_INITSEG               SEGMENT CODE 
?ID?STARTUP_CHECK                SEGMENT IDATA 
?DT?STARTUP_CHECK                SEGMENT DATA 
?STACK                   SEGMENT IDATA 
	EXTRN	DATA (?C_IBP)
	EXTRN	DATA (?C_PBP)
	EXTRN	DATA (?C_XBP)
	EXTRN	XDATA (?C?XBPTOP)
	PUBLIC	MAIN
	PUBLIC	?C_INITSEGSTART
	PUBLIC	?C?XDATASTART
	PUBLIC	?C?XDATALEN

?C?XDATASTART	EQU	XVAR
?C?XDATALEN	EQU	2

	RSEG  ?ID?STARTUP_CHECK
IVAR:	DS	3
	RSEG  ?DT?STARTUP_CHECK
DVAR:	DS	40

	RSEG  ?C_INITSEG
?C_INITSEGSTART:
	DB	03H			; IDATA, 3 bytes
	DB	IVAR
	DB	11H, 22H, 33H
	DB	20H			; DATA, long count: 40 bytes
	DB	40
	DB	DVAR
	DB	1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20
	DB	21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40
	DB	42H			; XDATA, 2 bytes
	DW	XVAR
	DB	0ABH, 0CDH
	DB	81H			; PDATA, 1 byte
	DB	LOW (PVAR)
	DB	5AH
	DB	0C1H, 85H		; bit 05H set
	DB	0C1H, 0FAH		; bit 7AH set

	RSEG  ?PR?MAIN
MAIN:
	MOV  	SCON,#40H
	MOV  	TMOD,#20H
	MOV  	TH1,#0FFH
	ORL  	PCON,#80H
	SETB 	TR1
	SETB 	TI
	MOV  	R0,#IVAR
	MOV  	A,@R0
	CJNE 	A,#11H,FAIL_A
	INC  	R0
	INC  	R0
	MOV  	A,@R0
	CJNE 	A,#33H,FAIL_A
	MOV  	A,DVAR
	CJNE 	A,#1,FAIL_B
	MOV  	A,DVAR+39
	CJNE 	A,#40,FAIL_B
	MOV  	DPTR,#XVAR
	MOVX 	A,@DPTR
	CJNE 	A,#0ABH,FAIL_C
	INC  	DPTR
	MOVX 	A,@DPTR
	CJNE 	A,#0CDH,FAIL_C
	MOV  	R0,#LOW (PVAR)
	MOVX 	A,@R0
	CJNE 	A,#5AH,FAIL_D
	MOV  	A,20H
	CJNE 	A,#20H,FAIL_E
	MOV  	A,2FH
	CJNE 	A,#04H,FAIL_E
	MOV  	A,?C_IBP
	JNZ  	FAIL_F
	MOV  	A,?C_PBP		; 0: the top of the PDATA page
	JNZ  	FAIL_F
	MOV  	A,?C_XBP
	CJNE 	A,#HIGH (?C?XBPTOP),FAIL_F
	MOV  	A,?C_XBP+1
	CJNE 	A,#LOW (?C?XBPTOP),FAIL_F
	MOV  	A,SP			; the start-up's call of ?C_START is on the stack
	CJNE 	A,#LOW (?STACK+1),FAIL_G
	MOV  	DPTR,#PASS_TEXT
	SJMP 	REPORT
FAIL_A:	MOV  	B,#'a'
	SJMP 	FAILED
FAIL_B:	MOV  	B,#'b'
	SJMP 	FAILED
FAIL_C:	MOV  	B,#'c'
	SJMP 	FAILED
FAIL_D:	MOV  	B,#'d'
	SJMP 	FAILED
FAIL_E:	MOV  	B,#'e'
	SJMP 	FAILED
FAIL_F:	MOV  	B,#'f'
	SJMP 	FAILED
FAIL_G:	MOV  	B,#'g'
FAILED:
	MOV  	DPTR,#FAIL_TEXT
	LCALL	PRINT
	MOV  	A,B
	LCALL	SEND
	MOV  	DPTR,#NEWLINE_TEXT
REPORT:
	LCALL	PRINT
WAIT_SENT:
	JNB  	TI,WAIT_SENT
	MOV  	DPTR,#0FFFFH
	MOV  	A,#'s'
	MOVX 	@DPTR,A
	RET  	

PRINT:
	CLR  	A
	MOVC 	A,@A+DPTR
	JZ   	PRINT_END
	LCALL	SEND
	INC  	DPTR
	SJMP 	PRINT
PRINT_END:
	RET  	

SEND:
	JNB  	TI,SEND
	CLR  	TI
	MOV  	SBUF,A
	RET  	

PASS_TEXT:
	DB	'startup: PASS', 10, 0
FAIL_TEXT:
	DB	'startup: FAIL ', 0
NEWLINE_TEXT:
	DB	10, 0
	END
