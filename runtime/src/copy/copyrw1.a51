; Block and string routines through generic pointers (the memcpy, memmove, memcmp, strcmp, strcpy,
; memchr and memset intrinsics, and structure copy). The first pointer argument is B (memory
; type), DPH, DPL; the second R3, R2, R1; a count R6:R7 (0: nothing).
$NOMOD51

NAME	?C?COPYRW1

?PR??C?COPYRW1           SEGMENT CODE 
	EXTRN	CODE (?C?GPWR)
	EXTRN	CODE (?C?GPRD)
	EXTRN	CODE (?C?DPDEC)
	PUBLIC	?C?COPYWR1
	PUBLIC	?C?COPYRD1

	RSEG  ?PR??C?COPYRW1
; Writes A at the first pointer B:DPTR, which steps up (or down with F0 set); keeps A.
?C?COPYWR1:
	XCH  	A,R3			; the first pointer's type into R3 for the access
	XCH  	A,B
	XCH  	A,R3
	LCALL	?C?GPWR
	SJMP 	FIRST_STEP

; A = the byte at the first pointer B:DPTR, which steps up.
?C?COPYRD1:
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
	END
