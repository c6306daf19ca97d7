; The memory model's part of the start-up, SMALL libraries: the PDATA page and the tops of the
; PDATA and XDATA reentrant stacks, which a SMALL program uses only for functions declared
; reentrant with another model. They grow down from the top of PDATA page 0 and from 0FFFFH
; (0FFFFH itself stays free: the simulator's interface).
$NOMOD51

NAME	MODEL_SMALL

	PUBLIC	?C?PDATASTART
	PUBLIC	?C?PBPTOP
	PUBLIC	?C?XBPTOP

?C?PDATASTART	EQU	0		; the PDATA page is the high byte
?C?PBPTOP	XDATA	0		; low byte 0: above the page's last byte
?C?XBPTOP	XDATA	0FFFFH
	END
