// The set-up of the pages' lists by kind: columns with their captions and the widths kept in the
// UI settings, the rows that come from the chip database or the package list, and the widths
// saved back.
#pragma once
#include "app/list_ctrl.h"
#include "core/chip_model.h"
#include "core/text_table.h"

namespace palmora {

// The kinds of list.
enum ListKind {
    kListChipFamilies = 1,   // start page
    kListChipTypes = 2,      // start page
    kListRecentProjects = 4, // start page
    kListDocuments = 5,      // start page
    kListPackageChips = 6,   // software-package page
    kListPackages = 7,       // software-package page
};

// What the lists' rows come from.
struct ListSources {
    const touchtool::CTextTable &texts;
    const touchtool::CUiSettings &settings;
    const touchtool::CChipInfo &chips;
    const touchtool::CSoftPackageList &packages;
};

// Prepares a list of the kind: its columns (all left-aligned) and, for the chip families and the
// package list's chips, one row per entry. Nothing happens to a null list.
void SetupListColumns(C3DListCtrl *list, int kind, const ListSources &sources);
// Appends one row per chip of the package list: its name and date.
void AppendPackageChipRows(C3DListCtrl &list, const touchtool::CSoftPackageList &packages);
// Stores the list's column widths in the settings; returns the column count, or the kind when it
// is negative (nothing stored).
int SaveColumnWidths(const C3DListCtrl &list, int kind, touchtool::CUiSettings &settings);

} // namespace palmora
