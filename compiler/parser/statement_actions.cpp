/*
 * Turns blocks, gotos and labels into scope changes, label symbols and triples. A goto and its
 * label share one symbol and label number per name, whichever comes first. After an error the
 * symbols are still kept up, but jumps and labels are not emitted.
 */
#include "parser/statement_actions.h"

#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/source_position.h"
#include "module/segments.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "triples/function_entry.h"
#include "triples/triple_store.h"

Symbol *LastClosedBlock = nullptr;

namespace {

// The label symbol of a name in the function, entered as used-but-undefined when new.
Symbol *LabelOf(const char *name) {
    Symbol *label = LookupLabel(name);
    if (!label) {
        label = MakeSymbol(SC_LABELREF, name, nullptr);
        // Numbered on first sight, so a forward goto can jump to a label not yet placed.
        label->labelNo = NewLabel();
        label->declLine = CurLine;
        DefineLabel(label);
    }
    return label;
}

} // namespace

void OpenBlock() {
    BeginStatement(SK_BLOCK);
    OpenScope();
    BlockLevel = ScopeLevel;
}

void CloseBlock() {
    // Read before CloseScope, since EndStatement needs the closed block's level, not the outer
    // one.
    const int level = ScopeLevel;
    Symbol *list = CloseScope();
    LastClosedBlock = list;
    EndStatement(list, static_cast<uint8_t>(level));
    BlockLevel = ScopeLevel;
}

void GotoStatement(const char *name) {
    Symbol *label = LabelOf(name);
    if (Opt.browse) BrowseSymbol(label, CurLine, false, 0);
    label->Set(SU_REFERENCED);
    EmitLineTriple();
    if (ErrorFreeSoFar()) EmitGoto(label->labelNo);
}

void LabelStatement(const char *name) {
    Symbol *label = LabelOf(name);
    // An earlier goto leaves SC_LABELREF, so only a second definition stops here.
    if (label->sclass == SC_LABEL) {
        ReportNameError(232, name, "duplicate label");
        return;
    }
    label->sclass = SC_LABEL;
    label->declLine = CurLine;
    if (Opt.browse) BrowseSymbol(label, CurLine, true, 0);
    if (ErrorFreeSoFar()) {
        EmitLineTriple();
        EmitSourceLabel(label->labelNo, label);
    }
}

void ResetStatementActions() { LastClosedBlock = nullptr; }
