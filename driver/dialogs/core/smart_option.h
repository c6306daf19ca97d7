// The Smart Option window's rules without the window: which rows are hidden or forced, the rules
// that couple rows while the user edits, and the validation on OK that rebuilds the configuration
// bytes and the selections.
#pragma once
#include <string>
#include <vector>

#include "chipdb/ic_info.h"

class CJorvInfo;

// An action on every row whose caption holds `caption`: enable or disable its list and, when
// `select` is not negative, select that choice.
struct OPTION_ACTION {
    std::string caption;
    bool enable = true;
    int select = -1;
};

// A row's list as the window shows it: null text for a row without a list.
struct SMART_ROW {
    bool hasList = false;
    int chosen = 0;
    std::string text;
};

// The ForceBit item that forces a hidden row (visible 0 and offfunction 0), or null.
const FORCE_BIT *ForcingItem(const IC_INFO &chip, const OPTION_ROW &row);

// Rows whose list starts disabled (the forced-read-only rule).
bool RowStartsDisabled(const IC_INFO &chip, bool wdtConfigured, const OPTION_ROW &row);

// The coupling rules of one row's text: wire rule, IAP/CRC16 rule and boot-vector rule, as pending
// actions A and B (empty caption: none). `changed` selects the change rules (else the opening
// rules); `messages` receives the boxes the change rules show.
struct PENDING_ACTIONS {
    OPTION_ACTION a, b;
};
void ApplyRowRules(const CJorvInfo &context, const OPTION_ROW &row, const std::string &text, int value, bool changed,
                   PENDING_ACTIONS &pending, std::vector<std::string> &messages);

// OK: validates the rows and, when accepted, stores the configuration bytes and selections in the
// chip record. `rows` is indexed by option-table row; rows may be changed (a refused LVR choice,
// the 4-wire row of a 5V choice). Messages are the boxes to show in order; `askWdt` asks the
// watchdog question, whose No the caller turns into a refusal (then `accepted` is false).
struct SMART_VALIDATION {
    bool accepted = false;
    bool askWdt = false;
    std::vector<std::string> messages;
    int32_t selections[kOptionTableRows] = {};
};
SMART_VALIDATION ValidateOptions(CJorvInfo &context, std::vector<SMART_ROW> &rows);
// The second half of an accepted OK: the new selections replace the chip record's, the masks are
// applied, then the PROMSG rule (its message appended to `messages`).
void AcceptOptions(CJorvInfo &context, SMART_VALIDATION &validation);
