; Block copy and fill through generic pointers (the memcpy and memset intrinsics, structure copy).
;   ?C?COPY    destination: B (memory type), DPH, DPL; source: R3, R2, R1; count: R6:R7 (0 copies
;              nothing). Copies byte by byte upwards; R1..R3 = the destination at the end.
;              Changes A, B, C, DPTR, R0..R7.
;   ?C?MEMSET  destination: R1..R3; fill byte: R5; count: R6:R7. R1..R3 kept (the result).
;              Changes A, C, DPTR, R6, R7.
$NOMOD51

NAME	COPY

?PR?COPY                 SEGMENT CODE 
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?GPWR)
	PUBLIC	?C?COPY
	PUBLIC	?C?MEMSET

	RSEG  ?PR?COPY
?C?COPY:
	MOV  	A,B			; the destination, for the result
	PUSH 	ACC
	PUSH 	DPH
	PUSH 	DPL
	LCALL	PASSES
	JZ   	COPY_END
COPY_LOOP:
	PUSH 	DPL			; read the source byte
	PUSH 	DPH
	MOV  	DPL,R1
	MOV  	DPH,R2
	LCALL	?C?GPRD
	MOV  	R0,A
	INC  	R1			; the source steps
	CJNE 	R1,#0,COPY_1
	INC  	R2
COPY_1:
	POP  	DPH
	POP  	DPL
	MOV  	A,R3			; the destination's type into R3 for the write
	XCH  	A,B
	MOV  	R3,A
	MOV  	A,R0
	LCALL	?C?GPWR
	INC  	DPTR
	MOV  	A,R3
	XCH  	A,B
	MOV  	R3,A
	DJNZ 	R7,COPY_LOOP
	DJNZ 	R6,COPY_LOOP
COPY_END:
	POP  	ACC
	MOV  	R1,A
	POP  	ACC
	MOV  	R2,A
	POP  	ACC
	MOV  	R3,A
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
	END
