; Memory-model numbers of the SMALL libraries, read by the start-up code: the start-up clears
; no external RAM.
$NOMOD51

NAME	MODEL_SMALL

	PUBLIC	?C?XDATASTART
	PUBLIC	?C?XDATALEN
	PUBLIC	?C?PDATASTART
	PUBLIC	?C?PDATALEN

?C?XDATASTART	EQU	0
?C?XDATALEN	EQU	0
?C?PDATASTART	EQU	0		; the PDATA page is the high byte
?C?PDATALEN	EQU	0
	END
