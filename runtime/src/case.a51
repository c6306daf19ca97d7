; Switch dispatch by table. The table follows the call: entries of a label (DW) and a case value,
; ended by DW 0 and the default label (DW). The routine does not return: it jumps to the label of
; the entry whose value equals the switch value, else to the default label.
;   ?C?CCASE  value in A; entries DW label, DB value             changes A, C, DPTR, R0
;   ?C?ICASE  value in A (low) and B (high); DW label, DW value   changes A, C, DPTR, R0
;   ?C?LCASE  value in R4..R7; DW label, DW high half, DW low half   changes A, C, DPTR, R0
$NOMOD51

NAME	CASE

?PR?CASE                 SEGMENT CODE 
	PUBLIC	?C?CCASE
	PUBLIC	?C?ICASE
	PUBLIC	?C?LCASE

	RSEG  ?PR?CASE
?C?CCASE:
	MOV  	R0,A
	POP  	DPH			; the table
	POP  	DPL
CCASE_LOOP:
	LCALL	AT_END
	JZ   	DEFAULT
	MOV  	A,#2
	MOVC 	A,@A+DPTR
	XRL  	A,R0
	JZ   	JUMP
	INC  	DPTR
	INC  	DPTR
	INC  	DPTR
	SJMP 	CCASE_LOOP

?C?ICASE:
	MOV  	R0,A
	POP  	DPH
	POP  	DPL
ICASE_LOOP:
	LCALL	AT_END
	JZ   	DEFAULT
	MOV  	A,#2
	MOVC 	A,@A+DPTR
	CJNE 	A,B,ICASE_NEXT
	MOV  	A,#3
	MOVC 	A,@A+DPTR
	XRL  	A,R0
	JZ   	JUMP
ICASE_NEXT:
	INC  	DPTR
	INC  	DPTR
	INC  	DPTR
	INC  	DPTR
	SJMP 	ICASE_LOOP

?C?LCASE:
	POP  	DPH
	POP  	DPL
LCASE_LOOP:
	LCALL	AT_END
	JZ   	DEFAULT
	MOV  	A,#2
	MOVC 	A,@A+DPTR
	XRL  	A,R4
	JNZ  	LCASE_NEXT
	MOV  	A,#3
	MOVC 	A,@A+DPTR
	XRL  	A,R5
	JNZ  	LCASE_NEXT
	MOV  	A,#4
	MOVC 	A,@A+DPTR
	XRL  	A,R6
	JNZ  	LCASE_NEXT
	MOV  	A,#5
	MOVC 	A,@A+DPTR
	XRL  	A,R7
	JZ   	JUMP
LCASE_NEXT:
	MOV  	A,#6
	ADD  	A,DPL
	MOV  	DPL,A
	JNC  	LCASE_LOOP
	INC  	DPH
	SJMP 	LCASE_LOOP

; A = 0 when the entry at DPTR is the end (its label word is 0).
AT_END:
	CLR  	A
	MOVC 	A,@A+DPTR
	JNZ  	AT_END_1
	MOV  	A,#1
	MOVC 	A,@A+DPTR
AT_END_1:
	RET  	

DEFAULT:
	INC  	DPTR			; the default label follows the 0 word
	INC  	DPTR
JUMP:
	CLR  	A			; jump to the label word at DPTR
	MOVC 	A,@A+DPTR
	MOV  	R0,A
	MOV  	A,#1
	MOVC 	A,@A+DPTR
	MOV  	DPL,A
	MOV  	DPH,R0
	CLR  	A
	JMP  	@A+DPTR
	END
