; Float comparison, negation and classification (IEEE single precision, R4..R7 and R0..R3).
;   ?C?FPNEG   R4..R7 = -R4..R7 (the sign bit flipped); changes A.
$NOMOD51

NAME	?C?FPNEG

?PR??C?FPNEG             SEGMENT CODE 
	PUBLIC	?C?FPNEG

	RSEG  ?PR??C?FPNEG
?C?FPNEG:
	MOV  	A,R4
	XRL  	A,#80H
	MOV  	R4,A
	RET  	
	END
