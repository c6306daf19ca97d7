; Initialisation of the variables with initial values (public ?C_START, called by the start-up
; code): runs the entries of the ?C_INITSEG table from ?C_INITSEGSTART, which the linker defines
; at the table's first byte, then jumps to main (main's RET returns to the start-up code). This
; module adds the table's last part, a 0 byte that ends it; being linked from the library after
; every program module, that part comes last.
;
; An entry starts with a header byte:
;   00xxxxxx  IDATA or DATA, 01xxxxxx XDATA, 10xxxxxx PDATA: bit 5 clear: the low 5 bits are the
;             byte count; bit 5 set: they are the count's high 5 bits and the next byte its low
;             byte. The address follows (one byte; two for XDATA, high first), then the bytes.
;   110nnnnn  n bit entries follow, each a bit address (bits 0..6) with the value in bit 7.
;   0         the end of the table (so is any 111xxxxx header, which a plain 8051 cannot serve).
$NOMOD51

NAME	INIT

?PR?INIT                 SEGMENT CODE 
?C_INITSEG               SEGMENT CODE 
	EXTRN	CODE (?C_INITSEGSTART)
	EXTRN	CODE (MAIN)
	PUBLIC	?C_START

	RSEG  ?C_INITSEG
	DB	0

	RSEG  ?PR?INIT
?C_START:
	MOV  	DPTR,#?C_INITSEGSTART
NEXT_ENTRY:
	LCALL	TABLE_BYTE
	JZ   	INIT_END
	MOV  	R7,A			; header
	ANL  	A,#0E0H
	CJNE 	A,#0C0H,BYTES
	MOV  	A,R7			; bit entries
	ANL  	A,#1FH
	JZ   	NEXT_ENTRY
	MOV  	R7,A
BIT_ENTRY:
	LCALL	TABLE_BYTE
	LCALL	SET_BIT
	DJNZ 	R7,BIT_ENTRY
	SJMP 	NEXT_ENTRY
BYTES:
	CJNE 	A,#0E0H,COUNT
INIT_END:
	LJMP 	MAIN
COUNT:
	MOV  	A,R7			; count into R6 (high) R5 (low)
	ANL  	A,#1FH
	MOV  	R5,A
	MOV  	R6,#0
	MOV  	A,R7
	JNB  	ACC.5,ADDRESS
	MOV  	A,R5
	MOV  	R6,A
	LCALL	TABLE_BYTE
	MOV  	R5,A
ADDRESS:
	MOV  	A,R5			; R6 becomes the number of outer passes
	JZ   	PASSES
	INC  	R6
PASSES:
	MOV  	A,R6
	JZ   	NEXT_ENTRY		; an empty entry
	MOV  	A,R7
	ANL  	A,#0C0H
	CJNE 	A,#40H,INTERNAL
	LCALL	TABLE_BYTE		; XDATA: the address into R2 (high) R3 (low)
	MOV  	R2,A
	LCALL	TABLE_BYTE
	MOV  	R3,A
XDATA_COPY:
	LCALL	TABLE_BYTE
	LCALL	SWAP_DPTR
	MOVX 	@DPTR,A
	INC  	DPTR
	LCALL	SWAP_DPTR
	DJNZ 	R5,XDATA_COPY
	DJNZ 	R6,XDATA_COPY
	SJMP 	NEXT_ENTRY
INTERNAL:
	MOV  	R7,A			; 00H IDATA, 80H PDATA
	LCALL	TABLE_BYTE
	MOV  	R0,A
INTERNAL_COPY:
	LCALL	TABLE_BYTE
	CJNE 	R7,#0,PDATA_BYTE
	MOV  	@R0,A
	SJMP 	INTERNAL_NEXT
PDATA_BYTE:
	MOVX 	@R0,A
INTERNAL_NEXT:
	INC  	R0
	DJNZ 	R5,INTERNAL_COPY
	DJNZ 	R6,INTERNAL_COPY
	SJMP 	NEXT_ENTRY

; A = the table byte at DPTR; DPTR steps past it.
TABLE_BYTE:
	CLR  	A
	MOVC 	A,@A+DPTR
	INC  	DPTR
	RET  	

; Exchanges DPTR with R2 (high) R3 (low); keeps A.
SWAP_DPTR:
	XCH  	A,R2
	XCH  	A,DPH
	XCH  	A,R2
	XCH  	A,R3
	XCH  	A,DPL
	XCH  	A,R3
	RET  	

; A = a bit entry: sets (bit 7 = 1) or clears the bit whose address (0..7FH) bits 0..6 give, in
; the bit-addressable bytes 20H..2FH. Changes A, B, R0, R4.
SET_BIT:
	MOV  	R4,A
	ANL  	A,#78H
	RR   	A
	RR   	A
	RR   	A
	ADD  	A,#20H
	MOV  	R0,A			; the byte holding the bit
	MOV  	A,R4
	ANL  	A,#07H
	MOV  	B,A
	INC  	B
	MOV  	A,#80H
MASK_LOOP:
	RL   	A
	DJNZ 	B,MASK_LOOP		; A = 1 shifted left by the bit number
	MOV  	B,A
	MOV  	A,R4
	JB   	ACC.7,BIT_ONE
	MOV  	A,B
	CPL  	A
	ANL  	A,@R0
	MOV  	@R0,A
	RET  	
BIT_ONE:
	MOV  	A,B
	ORL  	A,@R0
	MOV  	@R0,A
	RET  	
	END
