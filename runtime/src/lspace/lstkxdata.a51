; Long (and float) loads and stores in one memory space: IDATA (address in R0), XDATA (DPTR),
; PDATA (R0, page in P2), CODE (DPTR). The address register is kept. Value in R4..R7 (R4 most
; significant), or R0..R3 for the ...0 forms (an IDATA or PDATA address in R0 is used up).
;   ?C?LSTKIDATA ?C?LSTKXDATA ?C?LSTKPDATA                store the four bytes after the call
;                                                         and return behind them; change A, B, C,
;                                                         R4..R7 (DPTR kept for XDATA)
$NOMOD51

NAME	?C?LSTKXDATA

?PR??C?LSTKXDATA         SEGMENT CODE 
	EXTRN	CODE (?C?LDCONST)
	EXTRN	CODE (?C?LSTXDATA)
	PUBLIC	?C?LSTKXDATA

	RSEG  ?PR??C?LSTKXDATA
?C?LSTKXDATA:
	MOV  	R0,DPL
	MOV  	B,DPH
	LCALL	?C?LDCONST
	LJMP 	?C?LSTXDATA
	END
