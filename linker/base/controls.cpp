/*
 * Holds the one Ctl object, initialised with the struct's defaults.
 */
#include "base/controls.h"

LinkControls Ctl;
