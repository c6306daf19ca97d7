; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
;   ?C?COPY     copies the count of bytes from the second pointer to the first, upwards
;   ?C?MEMMOVE  the same, downwards when both are in one memory type and the first lies above
;               (overlapping blocks come out right)
;   ?C?STRCPY   copies the string at the second pointer, its 0 included, to the first
;               R1..R3 = the first pointer at the end of these three
;   ?C?MEMCMP   compares the count of bytes at the first pointer with those at the second
;   ?C?STRCMP   compares the strings at the first and the second pointer
;               R7 = 0 equal, 1 (first above) or 0FFH (first below), by the first differing
;               bytes taken unsigned
;   ?C?MEMCHR   R1..R3 = where the byte R5 first occurs in the count of bytes at R1..R3, or
;               0 (memory type, high and low 0) when it does not
;   ?C?MEMSET   fills the count of bytes at R1..R3 (kept) with R5
; All change A, B, C, DPTR, R0..R7 (?C?MEMSET only A, C, DPTR, R6, R7).
$NOMOD51

NAME	COPY

?PR?COPY                 SEGMENT CODE 
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?GPWR)
	EXTRN	CODE (?C?DPDEC)
	PUBLIC	?C?COPY
	PUBLIC	?C?MEMMOVE
	PUBLIC	?C?STRCPY
	PUBLIC	?C?MEMCMP
	PUBLIC	?C?STRCMP
	PUBLIC	?C?MEMCHR
	PUBLIC	?C?MEMSET

	RSEG  ?PR?COPY
; A = the byte at the second pointer R3:R2:R1, which steps up (or down with F0 set).
SECOND_READ:
	PUSH 	DPL
	PUSH 	DPH
	MOV  	DPL,R1
	MOV  	DPH,R2
	LCALL	?C?GPRD
	POP  	DPH
	POP  	DPL
	JB   	F0,SECOND_DOWN
	INC  	R1
	CJNE 	R1,#0,SECOND_END
	INC  	R2
SECOND_END:
	RET  	
SECOND_DOWN:
	CJNE 	R1,#0,SECOND_DOWN_LOW
	DEC  	R2
SECOND_DOWN_LOW:
	DEC  	R1
	RET  	

; Writes A at the first pointer B:DPTR, which steps up (or down with F0 set); keeps A.
FIRST_WRITE:
	XCH  	A,R3			; the first pointer's type into R3 for the access
	XCH  	A,B
	XCH  	A,R3
	LCALL	?C?GPWR
	SJMP 	FIRST_STEP

; A = the byte at the first pointer B:DPTR, which steps up.
FIRST_READ:
	XCH  	A,R3
	XCH  	A,B
	XCH  	A,R3
	LCALL	?C?GPRD
FIRST_STEP:
	XCH  	A,R3
	XCH  	A,B
	XCH  	A,R3
	JB   	F0,FIRST_DOWN
	INC  	DPTR
	RET  	
FIRST_DOWN:
	LJMP 	?C?DPDEC

; R6:R7 = a count -> A = 0 when it is 0; otherwise R6 = the passes of an outer DJNZ loop around an
; inner DJNZ loop on R7.
PASSES:
	MOV  	A,R7
	JZ   	PASSES_EVEN
	INC  	R6
	RET  	
PASSES_EVEN:
	MOV  	A,R6
	RET  	

; R1..R3 = the first pointer B:DPH:DPL as it was at the routine's start (on the stack under the
; return address of the routine's own call of this one).
RESULT_FIRST:
	POP  	ACC			; this call's return address into R4 R5
	MOV  	R4,A
	POP  	ACC
	MOV  	R5,A
	POP  	ACC
	MOV  	R1,A
	POP  	ACC
	MOV  	R2,A
	POP  	ACC
	MOV  	R3,A
	MOV  	A,R5
	PUSH 	ACC
	MOV  	A,R4
	PUSH 	ACC
	RET  	

?C?COPY:
	CLR  	F0
COPY_START:
	MOV  	A,B			; the first pointer, for the result
	PUSH 	ACC
	PUSH 	DPH
	PUSH 	DPL
	LCALL	PASSES
	JZ   	COPY_END
COPY_LOOP:
	LCALL	SECOND_READ
	LCALL	FIRST_WRITE
	DJNZ 	R7,COPY_LOOP
	DJNZ 	R6,COPY_LOOP
COPY_END:
	LCALL	RESULT_FIRST
	CLR  	F0
	RET  	

?C?MEMMOVE:
	CLR  	F0
	MOV  	A,B
	XRL  	A,R3
	JNZ  	COPY_START		; different memory types: upwards
	CLR  	C
	MOV  	A,R1			; second - first: a borrow means the first lies above
	SUBB 	A,DPL
	MOV  	A,R2
	SUBB 	A,DPH
	JNC  	COPY_START
	MOV  	A,B
	PUSH 	ACC
	PUSH 	DPH
	PUSH 	DPL
	MOV  	A,R7			; both pointers to their last byte: + count - 1
	ADD  	A,#0FFH
	MOV  	R0,A
	MOV  	A,R6
	ADDC 	A,#0FFH
	PUSH 	ACC
	MOV  	A,R0
	ADD  	A,DPL
	MOV  	DPL,A
	POP  	ACC
	PUSH 	ACC
	ADDC 	A,DPH
	MOV  	DPH,A
	MOV  	A,R0
	ADD  	A,R1
	MOV  	R1,A
	POP  	ACC
	ADDC 	A,R2
	MOV  	R2,A
	SETB 	F0			; downwards
	LCALL	PASSES
	JZ   	COPY_END
	SJMP 	COPY_LOOP

?C?STRCPY:
	CLR  	F0
	MOV  	A,B
	PUSH 	ACC
	PUSH 	DPH
	PUSH 	DPL
STRCPY_LOOP:
	LCALL	SECOND_READ
	LCALL	FIRST_WRITE
	JNZ  	STRCPY_LOOP
	LCALL	RESULT_FIRST
	RET  	

?C?MEMCMP:
	CLR  	F0
	LCALL	PASSES
	JZ   	COMPARE_EQUAL
MEMCMP_LOOP:
	LCALL	FIRST_READ
	MOV  	R0,A
	LCALL	SECOND_READ
	XCH  	A,R0
	CLR  	C
	SUBB 	A,R0
	JNZ  	COMPARE_DIFFER
	DJNZ 	R7,MEMCMP_LOOP
	DJNZ 	R6,MEMCMP_LOOP
COMPARE_EQUAL:
	MOV  	R7,#0
	RET  	
COMPARE_DIFFER:
	MOV  	R7,#1
	JNC  	COMPARE_END
	MOV  	R7,#0FFH
COMPARE_END:
	RET  	

?C?STRCMP:
	CLR  	F0
STRCMP_LOOP:
	LCALL	FIRST_READ
	MOV  	R0,A
	LCALL	SECOND_READ
	XCH  	A,R0
	CLR  	C
	SUBB 	A,R0
	JNZ  	COMPARE_DIFFER
	MOV  	A,R0			; equal so far: the end of both strings?
	JNZ  	STRCMP_LOOP
	SJMP 	COMPARE_EQUAL

?C?MEMCHR:
	CLR  	F0
	LCALL	PASSES
	JZ   	MEMCHR_NONE
MEMCHR_LOOP:
	LCALL	SECOND_READ
	XRL  	A,R5
	JZ   	MEMCHR_FOUND
	DJNZ 	R7,MEMCHR_LOOP
	DJNZ 	R6,MEMCHR_LOOP
MEMCHR_NONE:
	CLR  	A
	MOV  	R1,A
	MOV  	R2,A
	MOV  	R3,A
	RET  	
MEMCHR_FOUND:
	CJNE 	R1,#0,MEMCHR_BACK	; the pointer stepped past the byte: one back
	DEC  	R2
MEMCHR_BACK:
	DEC  	R1
	RET  	

?C?MEMSET:
	MOV  	DPL,R1
	MOV  	DPH,R2
	LCALL	PASSES
	JZ   	MEMSET_END
MEMSET_LOOP:
	MOV  	A,R5
	LCALL	?C?GPWR
	INC  	DPTR
	DJNZ 	R7,MEMSET_LOOP
	DJNZ 	R6,MEMSET_LOOP
MEMSET_END:
	RET  	
	END
