/*
 * Lists chips on the left and the chosen chip's software packages on the right, and opens a
 * package's web address on a double click. Open downloads and loads the list once and fills the
 * chip rows; a click on a chip then fills the package rows. Both click handlers turn row numbers
 * into indexes of the loaded list, so rows and list must keep the same order.
 */
#include "app/package_page.h"

#include <QUrl>

#include <cstdlib>

#include "app/list_setup.h"
#include "app/main_frame_wnd.h"
#include "core/checked_format.h"
#include "core/chip_database.h"
#include "core/package_list.h"
#include "core/update_check.h"

namespace palmora {

namespace {
// The page's template size and its lists' design rectangles (template units).
constexpr QSize kPackageTemplateSize(485, 265);
constexpr QRect kChipListRect(7, 7, 150, 251);
constexpr QRect kPackageListRect(163, 7, 315, 251);
constexpr int kPackageListRowHeight = 32;
constexpr int kPackageListFontHeight = 17;
// The longest web address opened.
constexpr size_t kWebAddressLimit = 511;
// Characters of a package path that stay as they are in the web address.
constexpr const char *kKeptInPath = "/";
} // namespace

// A variable that is set but empty still counts as set and gives an empty base.
std::string PackageWebBase() {
    if (const char *base = std::getenv("PALMORA_PACKAGE_WEB")) return base;
    return PALMORA_PACKAGE_WEB_BASE;
}

// Base and path are joined without a separator, so one of them has to supply the slash between
// them. Encoding keeps a character such as '#' from starting a fragment: "a b/c#1" becomes
// "a%20b/c%231". The length limit counts base and path together.
std::string PackageWebAddress(const std::string &base, const std::string &path) {
    QStringList segments =
        QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(path), kKeptInPath)).split('/');
    // Dot segments would lead out of the base once the address is resolved.
    for (QString &segment : segments)
        if (segment == "." || segment == "..") segment.replace(".", "%2E");
    return (base + segments.join('/').toStdString()).substr(0, kWebAddressLimit);
}

std::string PackageVersionText(float version) { return touchtool::StrFormat("%.1f ", static_cast<double>(version)); }

CPannelPackage::CPannelPackage(CViewMain *view, CMainFrameWnd &frame)
    : CPannelBase(kPackageTemplateSize, view), frame_(frame) {
    chips_ = new C3DListCtrl(this);
    chips_->setGeometry(kChipListRect);
    packages_ = new C3DListCtrl(this);
    packages_->setGeometry(kPackageListRect);
    ProgramObjects &objects = frame_.Objects();
    RecordChildRects();
    chips_->SetListStyle(kPackageListRowHeight, kPackageListFontHeight, false);
    packages_->SetListStyle(kPackageListRowHeight, kPackageListFontHeight, true);
    const ListSources sources{objects.texts, objects.uiSettings, objects.chips, objects.packages};
    SetupListColumns(chips_, kListPackageChips, sources);
    SetupListColumns(packages_, kListPackages, sources);
    connect(chips_, &QTreeWidget::itemClicked, this, [this] { OnChipClick(); });
    connect(packages_, &QTreeWidget::itemDoubleClicked, this, [this] { OnPackageDblClick(); });
}

void CPannelPackage::Open() {
    if (listFetched_) return;
    // Set before the download, so a failed fetch is not tried again by this page.
    listFetched_ = true;
    ProgramObjects &objects = frame_.Objects();
    std::string error;
    touchtool::DownloadPackageList(objects.appFolder, touchtool::UpdateServerAddress(), error);
    touchtool::LoadSoftPackageList(objects.appFolder, objects.packages, error);
    chips_->clear();
    packages_->clear();
    // OnChipClick needs one row per chip here, in the order of packages.chips.
    AppendPackageChipRows(*chips_, objects.packages);
}

void CPannelPackage::Redraw() {
    CPannelBase::Redraw();
    // The columns' widths sum to more than a list of a 1060x640 window shows.
    chips_->FitColumnsToWidth();
    packages_->FitColumnsToWidth();
}

void CPannelPackage::OnChipClick() {
    // Emptied before the selection is checked, so packages of an earlier chip do not stay when no
    // row is selected.
    packages_->clear();
    QTreeWidgetItem *row = chips_->SelectedRow();
    if (!row) return;
    const touchtool::SoftPackageChip &chip =
        frame_.Objects().packages.chips[static_cast<size_t>(chips_->indexOfTopLevelItem(row))];
    // An item created with the list as parent adds itself to it and belongs to it; the next
    // clear() deletes it.
    for (const touchtool::SoftPackage &package : chip.packages)
        new QTreeWidgetItem(packages_, {QString::fromStdString(package.name),
                                        QString::fromStdString(PackageVersionText(package.version)),
                                        QString::fromStdString(package.genDate),
                                        QString::fromStdString(frame_.Frame().Text(package.description))});
    packages_->FitColumnsToWidth();
}

// Both rows must be selected, because a package is found through its chip: the chip row picks the
// package vector and the package row an entry in it.
void CPannelPackage::OnPackageDblClick() {
    QTreeWidgetItem *chipRow = chips_->SelectedRow();
    QTreeWidgetItem *packageRow = packages_->SelectedRow();
    if (!chipRow || !packageRow) return;
    const touchtool::SoftPackageChip &chip =
        frame_.Objects().packages.chips[static_cast<size_t>(chips_->indexOfTopLevelItem(chipRow))];
    const touchtool::SoftPackage &package =
        chip.packages[static_cast<size_t>(packages_->indexOfTopLevelItem(packageRow))];
    frame_.Objects().ui.OpenDocument(PackageWebAddress(PackageWebBase(), package.path));
}

} // namespace palmora
