// The software package page: the chips of the software-package list and, for the chosen chip, its
// packages with version, date and description; a double click opens the package's web page.
#pragma once
#include <string>

#include "app/list_ctrl.h"
#include "app/pannel_base.h"

namespace palmora {

class CMainFrameWnd;

// The web address of the package pages: PALMORA_PACKAGE_WEB when set, else the built-in one.
std::string PackageWebBase();
// The web page of a package: the base followed by the package's path, percent-encoded (only '/'
// stays), so that the address always lies below the base; at most 511 characters.
std::string PackageWebAddress(const std::string &base, const std::string &path);
// A package version as the list shows it: one decimal and a trailing blank.
std::string PackageVersionText(float version);

class CPannelPackage : public CPannelBase {
  public:
    CPannelPackage(CViewMain *view, CMainFrameWnd &frame);

    // The page opens: the first time in a run it fetches the package list from the update server
    // (kept where LoadSoftPackageList reads it, whatever the fetch gave) and shows the list read.
    // Nothing is fetched or written before, so a start writes nothing.
    void Open();

    void OnChipClick();
    void OnPackageDblClick();
    C3DListCtrl &ChipList() { return *chips_; }
    C3DListCtrl &PackageList() { return *packages_; }
    // The page's layout, then the package list's columns fitted to its width.
    void Redraw() override;

  private:
    CMainFrameWnd &frame_;
    C3DListCtrl *chips_, *packages_;
    bool listFetched_ = false;
};

} // namespace palmora
