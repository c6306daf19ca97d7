// How a switch dispatches, chosen by the register rounds before code is generated: which byte of
// an int value is dispatched, a compare chain or a jump table, the ranges a chain tests at once
// and the cases tested before a table. GenSwitch (codegen/gen_switch.cpp) emits the choice.
#pragma once
#include "base/records.h"

// Marks the SWITCH (its space byte, kSwitch* of triples/triple_sets.h) and its CASEs (flags2
// kCaseInRange with their RangeLast, kCaseTestedBefore). A long switch, and an int switch whose
// cases share neither byte, keep no form: the case-table routine dispatches them.
void ChooseSwitchForm(Triple &sw);
