/*
 * Turns a list kind into columns and, for two kinds, into rows of name and date. SetupListColumns
 * is meant for a list without columns, as a second call would append captions and rows again.
 * SaveColumnWidths stores the widths under the same kind number that the set-up passes along with
 * the settings.
 */
#include "app/list_setup.h"

namespace palmora {

namespace {
QTreeWidgetItem *AppendRow(C3DListCtrl &list, const std::string &first, const std::string &second) {
    // Passing the list as parent appends the row at its end and makes the list its owner.
    auto *row = new QTreeWidgetItem(&list);
    row->setText(0, QString::fromStdString(first));
    row->setText(1, QString::fromStdString(second));
    return row;
}
} // namespace

void SetupListColumns(C3DListCtrl *list, int kind, const ListSources &sources) {
    if (!list) return;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->SetKind(kind);
    const std::vector<touchtool::ListColumn> columns = touchtool::ListColumnsForKind(kind, sources.settings);
    for (size_t i = 0; i < columns.size(); ++i)
        list->InsertColumn(static_cast<int>(i),
                           QString::fromStdString(touchtool::GetLangText(sources.texts, columns[i].captionId)),
                           Qt::AlignLeft, columns[i].width);
    // Other kinds leave this function with columns but no rows.
    if (kind == kListChipFamilies)
        for (const auto &family : sources.chips.families) AppendRow(*list, family->icName, family->genDate);
    if (kind == kListPackageChips) AppendPackageChipRows(*list, sources.packages);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void AppendPackageChipRows(C3DListCtrl &list, const touchtool::CSoftPackageList &packages) {
    for (const auto &chip : packages.chips) AppendRow(list, chip.icName, chip.genDate);
}

int SaveColumnWidths(const C3DListCtrl &list, int kind, touchtool::CUiSettings &settings) {
    std::vector<int32_t> widths;
    // columnWidth goes by logical index, so the order matches the set-up even if columns were
    // moved.
    for (int i = 0; i < list.columnCount(); ++i) widths.push_back(list.columnWidth(i));
    return settings.SaveColumnWidths(kind, widths);
}

} // namespace palmora
