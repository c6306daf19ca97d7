; Memory-model numbers of the COMPACT libraries, read by the start-up code: the start-up clears
; XDATA 0 to 0FFFEH (the PDATA page included), since C wants every static object zero in
; whatever space it is declared, not only in those the model puts variables into.
$NOMOD51

NAME	MODEL_COMPACT

	PUBLIC	?C?XDATASTART
	PUBLIC	?C?XDATALEN
	PUBLIC	?C?PDATASTART
	PUBLIC	?C?PDATALEN

?C?XDATASTART	EQU	0
?C?XDATALEN	EQU	0FFFFH
?C?PDATASTART	EQU	0		; the PDATA page is the high byte
?C?PDATALEN	EQU	0
	END
