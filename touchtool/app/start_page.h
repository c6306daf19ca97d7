// The start page: the user chooses a chip family and a chip type, opens the chip documents, or
// reopens a touch-key project from the type's folder or through a file dialog; "Next Step" leads
// to the STK mode page for STK types and to the mode select page for the others.
#pragma once
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <string>

#include "app/hint_wnd.h"
#include "app/list_ctrl.h"
#include "app/pannel_base.h"

namespace palmora {

class CMainFrameWnd;

// The comment head of a project file: "// Date:" and "// Description:" lines (the blank after
// "//" may be missing), read while lines begin with "//"; a later line replaces an earlier one.
struct ProjectComments {
    std::string date;
    std::string description;
};
ProjectComments ReadProjectComments(const std::string &text);
// The recent-project list's name of a project file: the name without its last 8 characters.
std::string ProjectNameOfFile(const std::string &fileName);
// The folder of a chip type's projects: the program folder joined with SrcMedia, cut before the
// last separator.
std::string ProjectFolderOf(const std::string &appFolder, const std::string &srcMedia);
// The message of a failed document open by the shell's code.
std::string ShellErrorText(int code);

class CPannelBaseSetting : public CPannelBase {
  public:
    CPannelBaseSetting(CViewMain *view, CMainFrameWnd &frame);
    ~CPannelBaseSetting() override;

    void UpdateTexts();
    void FillRecentProjects();
    // 1 when the project is open (or the page left as it was), 0 after a failure shown to the
    // user.
    int OpenSolution(const std::string &path);

    void OnFamilyClick();
    void OnTypeClick();
    void OnTypeOrProjectDblClick();
    void OnDocumentDblClick();
    void OnOpenProject();
    void OnNextStep();

    C3DListCtrl &FamilyList() { return *families_; }
    C3DListCtrl &TypeList() { return *types_; }
    C3DListCtrl &RecentList() { return *recent_; }
    C3DListCtrl &DocumentList() { return *documents_; }
    QPushButton &NextButton() { return *next_; }
    // The line beside "Next Step" that says what it waits for (a package of the chosen chip).
    QLabel &NextHint() { return *nextHint_; }
    QPushButton &OpenButton() { return *open_; }
    bool IsStk() const { return stk_; }

  protected:
    // The lists' columns fit the lists' widths at every size: no horizontal scroll bar.
    void Redraw() override;

  private:
    void ClearLists();
    // Enables "Next Step" once a type is chosen; until then, with a family chosen, the hint says
    // that a package is wanted.
    void EnableNextStep(bool enabled);
    void FitColumns();
    void FillTypes(int family, bool withRemarks);
    void TakeChipKind();
    void OnTimer();
    QString Text(const char *id) const;

    CMainFrameWnd &frame_;
    CHintWnd *hint_;
    C3DListCtrl *families_, *types_, *recent_, *documents_;
    QPushButton *open_, *next_;
    QLabel *nextHint_;
    int selectedFamily_ = 0;
    bool stk_ = false;
    QTimer blink_;
    int blinkCount_ = 0;
};

} // namespace palmora
