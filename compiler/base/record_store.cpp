#include "base/record_store.h"

#include <unordered_map>
#include <vector>

namespace {

template <typename T> struct Store {
    std::vector<T *> byIndex{nullptr};
    std::unordered_map<const T *, uint32_t> indexOf;

    uint32_t IndexOf(T *record) {
        if (!record) return 0;
        auto [it, added] = indexOf.try_emplace(record, static_cast<uint32_t>(byIndex.size()));
        if (added) byIndex.push_back(record);
        return it->second;
    }
    T *At(uint32_t index) const { return index < byIndex.size() ? byIndex[index] : nullptr; }
    void Clear() {
        byIndex.assign(1, nullptr);
        indexOf.clear();
    }
};

Store<Symbol> Symbols;
Store<StringLit> Strings;

} // namespace

uint32_t SymbolStoreIndex(Symbol *symbol) { return Symbols.IndexOf(symbol); }
Symbol *SymbolFromIndex(uint32_t index) { return Symbols.At(index); }
uint32_t StringStoreIndex(StringLit *string) { return Strings.IndexOf(string); }
StringLit *StringFromIndex(uint32_t index) { return Strings.At(index); }

void ResetRecordStore() {
    Symbols.Clear();
    Strings.Clear();
}
