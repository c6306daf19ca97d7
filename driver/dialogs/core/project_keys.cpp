/*
 * Reads hexadecimal field texts and applies a page lock choice to the settings in memory and then
 * to the settings file.
 */
#include "dialogs/core/project_keys.h"

#include "context/jorv_info.h"

uint32_t ParseHexField(const std::string &text) {
    size_t at = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) at = 2;
    uint32_t value = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) break;
        // More than eight digits keep the low 32 bits: "123456789" gives 0x23456789.
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

void ChoosePageLock(CJorvInfo &context, bool end4K) {
    PROJECT_SETTINGS &p = context.Project().settings;
    p.pageLockEnd4K = end4K;
    p.pageLock12K = !end4K;
    const ProjectKey chosen = end4K ? ProjectKey::PageLockEnd4K : ProjectKey::PageLock12K;
    const ProjectKey other = end4K ? ProjectKey::PageLock12K : ProjectKey::PageLockEnd4K;
    // The texts are formed from p, so both flags must be set before this loop.
    for (ProjectKey key : {chosen, other}) WriteProjectKey(context, key, FieldText(p, KeyOf(key)));
}
