; Float comparison, negation and classification (IEEE single precision, R4..R7 and R0..R3).
;   ?C?CHKFLOAT  A = the class of R4..R7: 0 a number (denormals included), 1 zero, 2 +infinity,
;              3 -infinity, 4 NaN; changes A, C.
$NOMOD51

NAME	?C?CHKFLOAT

?PR??C?CHKFLOAT          SEGMENT CODE 
	PUBLIC	?C?CHKFLOAT

	RSEG  ?PR??C?CHKFLOAT
?C?CHKFLOAT:
	MOV  	A,R5
	RLC  	A
	MOV  	A,R4
	RLC  	A			; A = the exponent
	JZ   	CHK_SMALL
	CJNE 	A,#0FFH,CHK_NUMBER
	MOV  	A,R5
	ANL  	A,#7FH
	ORL  	A,R6
	ORL  	A,R7
	JNZ  	CHK_NAN
	MOV  	A,R4			; infinity: 2 or 3 by the sign
	RLC  	A
	MOV  	A,#2
	ADDC 	A,#0
	RET  	
CHK_NAN:
	MOV  	A,#4
	RET  	
CHK_SMALL:
	MOV  	A,R5
	ANL  	A,#7FH
	ORL  	A,R6
	ORL  	A,R7
	JNZ  	CHK_NUMBER
	MOV  	A,#1
	RET  	
CHK_NUMBER:
	CLR  	A
	RET  	
	END
