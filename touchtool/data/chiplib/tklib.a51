; The touch-key library: TkInit starts the touch controller for a number of keys, TkScan returns
; the raw reading of the controller.
$NOMOD51

NAME	TKLIB

TKCON	DATA	0E8H
TKDATA	DATA	0E9H

?PR?_TKINIT?TKLIB	SEGMENT CODE
?PR?TKSCAN?TKLIB	SEGMENT CODE
	PUBLIC	_TKINIT
	PUBLIC	TKSCAN

	RSEG	?PR?_TKINIT?TKLIB
_TKINIT:
	MOV	A,R7
	MOV	TKCON,A
	RET

	RSEG	?PR?TKSCAN?TKLIB
TKSCAN:
	MOV	R7,TKDATA
	RET

	END
