/*
 * Runs the page where a chip family, a chip type and optionally a saved project are picked before
 * a mode page follows. A click on a family fills the types and documents lists, a click on a type
 * fills the recent projects, and "Next Step" loads the selected project, if there is one, and
 * opens the mode page. Family, type and document rows are turned into indices by their position,
 * so they must stay in the order they were added. The chip selection lives in the shared chip
 * data; the page itself keeps selectedFamily_ for the documents and stk_ for choosing the mode
 * page.
 */
#include "app/start_page.h"

#include <QTimer>

#include "app/list_setup.h"
#include "app/main_frame_wnd.h"
#include "core/files.h"
#include "core/page_values.h"
#include "core/solution_file.h"

namespace palmora {

using touchtool::NoticeIcon;
using touchtool::StartsWith;

namespace {
// The page's template size and its controls' design rectangles (template units).
constexpr QSize kStartTemplateSize(485, 265);
// The right edges of the page meet at 478 (176 + 302, 7 + 471, 378 + 100), which leaves the left
// margin of 7 in the template width of 485.
constexpr QRect kFamilyListRect(7, 7, 163, 88);
constexpr QRect kTypeListRect(176, 7, 302, 88);
constexpr QRect kDocumentListRect(7, 100, 471, 58);
constexpr QRect kRecentListRect(7, 164, 471, 70);
constexpr QRect kOpenButtonRect(7, 241, 100, 18);
constexpr QRect kNextButtonRect(378, 241, 100, 18);
// The hint between the buttons, right-aligned against "Next Step".
constexpr QRect kNextHintRect(112, 241, 260, 18);
// List looks: row height and font height; the documents list is italic.
constexpr int kStartListRowHeight = 32;
constexpr int kStartListFontHeight = 17;
constexpr int kDocumentFontHeight = 16;
// "Next Step" blinks twice after a project was opened: four ticks of 200 ms.
constexpr int kBlinkIntervalMs = 200;
// Must be even: OnTimer hides the button on ticks 0 and 2 and shows it on 1 and 3, so an odd count
// would leave it hidden.
constexpr int kBlinkTicks = 4;
// The extension every project file name loses in the recent list (".jvtkpro").
constexpr size_t kProjectExtensionLength = 8;
// Change the pattern, the extension, its length and the dialog filter together; listing,
// shortening and rebuilding project names depend on them agreeing.
constexpr const char *kProjectPattern = "*.jvtkpro";
constexpr const char *kProjectExtension = ".jvtkpro";
// The file dialog of the open-project button.
constexpr const char *kOpenProjectTitle = "jorv touch key project";
constexpr const char *kOpenProjectFilter = "Jorv Hex Files (*.jvtkpro);;All Files (*)";

// The text after the line's first colon, leading white space removed.
std::string ValueAfterColon(const std::string &line) {
    // Only the first colon splits, so "// Date: 5 May 10:15" gives "5 May 10:15". The callers
    // match a prefix that contains a colon, so one is found.
    const size_t colon = line.find(':');
    const size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
}

// A document path of the chip database: absolute paths and web addresses as stored, others in the
// program folder.
std::string DocumentPath(const std::string &appFolder, const std::string &path) {
    // An empty path stays empty instead of turning into the program folder; "docs/a.pdf" is joined
    // to that folder.
    if (path.empty() || path[0] == '/' || path.find("://") != std::string::npos) return path;
    return touchtool::JoinPath(appFolder, path);
}

// Constructing the item with the list as parent appends it and hands it over to the list, so no
// pointer is kept.
void AddRow(C3DListCtrl &list, const QStringList &cells) { new QTreeWidgetItem(&list, cells); }
} // namespace

// Reads only the block of "//" lines at the top of the text. The first other line, even a blank
// one, ends it, so later comments in the project are not seen. A missing tag leaves its field
// empty, and a repeated one overwrites the earlier value.
ProjectComments ReadProjectComments(const std::string &text) {
    ProjectComments comments;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!StartsWith(line, "//")) break;
        if (StartsWith(line, "// Date:") || StartsWith(line, "//Date:")) comments.date = ValueAfterColon(line);
        if (StartsWith(line, "// Description:") || StartsWith(line, "//Description:"))
            comments.description = ValueAfterColon(line);
        // For a last line without a line feed, end is the text size, so this steps past it and the
        // loop ends.
        at = end + 1;
    }
    return comments;
}

// Cuts the last eight characters without looking at them: "demo.jvtkpro" gives "demo". A name of
// eight characters or fewer gives an empty string.
std::string ProjectNameOfFile(const std::string &fileName) {
    return fileName.size() > kProjectExtensionLength ? fileName.substr(0, fileName.size() - kProjectExtensionLength)
                                                     : std::string();
}

// Joins the two parts as they stand, adding no separator, then cuts at the last slash or
// backslash: "/opt/app/" and "media/a.c" give "/opt/app/media".
std::string ProjectFolderOf(const std::string &appFolder, const std::string &srcMedia) {
    const std::string joined = appFolder + srcMedia;
    const size_t cut = joined.find_last_of("/\\");
    return cut == std::string::npos ? joined : joined.substr(0, cut);
}

std::string ShellErrorText(int code) {
    switch (code) {
    case 0: return "Error: insufficient memory!";
    case 2: return "File not  found!";
    case 3: return "Path not  found!";
    case 11: return "Exe file error!";
    case 28: return "Timeout!";
    default: return "Error code: " + std::to_string(code);
    }
}

CPannelBaseSetting::CPannelBaseSetting(CViewMain *view, CMainFrameWnd &frame)
    : CPannelBase(kStartTemplateSize, view), frame_(frame) {
    families_ = new C3DListCtrl(this);
    types_ = new C3DListCtrl(this);
    documents_ = new C3DListCtrl(this);
    recent_ = new C3DListCtrl(this);
    open_ = new QPushButton(this);
    next_ = new QPushButton(this);
    nextHint_ = new QLabel(this);
    nextHint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nextHint_->hide();
    families_->setGeometry(kFamilyListRect);
    types_->setGeometry(kTypeListRect);
    documents_->setGeometry(kDocumentListRect);
    recent_->setGeometry(kRecentListRect);
    open_->setGeometry(kOpenButtonRect);
    next_->setGeometry(kNextButtonRect);
    nextHint_->setGeometry(kNextHintRect);
    // Comes after the controls have their design rectangles, so a new control needs its
    // setGeometry above this call.
    RecordChildRects();
    UpdateTexts();
    EnableNextStep(false);

    for (C3DListCtrl *list : {families_, types_, recent_})
        list->SetListStyle(kStartListRowHeight, kStartListFontHeight, false);
    documents_->SetListStyle(kStartListRowHeight, kDocumentFontHeight, true);
    ProgramObjects &objects = frame_.Objects();
    const ListSources sources{objects.texts, objects.uiSettings, objects.chips, objects.packages};
    SetupListColumns(families_, kListChipFamilies, sources);
    SetupListColumns(types_, kListChipTypes, sources);
    SetupListColumns(recent_, kListRecentProjects, sources);
    SetupListColumns(documents_, kListDocuments, sources);

    hint_ = new CHintWnd(this);
    // The viewport is registered, not the list, because in a Qt scroll area the viewport is the
    // widget under the mouse.
    hint_->AddTool(documents_->viewport(), Text("T_INFO_DATASHEET"));
    hint_->Watch(this);

    // These signals come from the mouse only. Selecting a row in code does not run the click
    // handlers, so OpenSolution does the matching work itself.
    connect(families_, &QTreeWidget::itemClicked, this, [this] { OnFamilyClick(); });
    connect(types_, &QTreeWidget::itemClicked, this, [this] { OnTypeClick(); });
    connect(types_, &QTreeWidget::itemDoubleClicked, this, [this] { OnTypeOrProjectDblClick(); });
    connect(recent_, &QTreeWidget::itemDoubleClicked, this, [this] { OnTypeOrProjectDblClick(); });
    connect(documents_, &QTreeWidget::itemDoubleClicked, this, [this] { OnDocumentDblClick(); });
    connect(open_, &QPushButton::clicked, this, [this] { OnOpenProject(); });
    connect(next_, &QPushButton::clicked, this, [this] { OnNextStep(); });
    blink_.setInterval(kBlinkIntervalMs);
    connect(&blink_, &QTimer::timeout, this, [this] { OnTimer(); });
}

// The lists are still alive here: Qt deletes child widgets in the base destructor, after this body
// has run.
CPannelBaseSetting::~CPannelBaseSetting() {
    touchtool::CUiSettings &settings = frame_.Objects().uiSettings;
    SaveColumnWidths(*families_, kListChipFamilies, settings);
    SaveColumnWidths(*types_, kListChipTypes, settings);
    SaveColumnWidths(*recent_, kListRecentProjects, settings);
    SaveColumnWidths(*documents_, kListDocuments, settings);
}

QString CPannelBaseSetting::Text(const char *id) const { return frame_.Text(id); }

void CPannelBaseSetting::UpdateTexts() {
    setWindowTitle(Text("ID_WIN_TITLE"));
    next_->setText(Text("T_BTBS"));
    open_->setText(Text("IDC_BTLOADSLN"));
    nextHint_->setText(Text("T_PICKPACKAGE"));
}

void CPannelBaseSetting::Redraw() {
    FitColumns();
    CPannelBase::Redraw();
}

void CPannelBaseSetting::FitColumns() {
    for (C3DListCtrl *list : {families_, types_, documents_, recent_}) list->FitColumnsToWidth();
}

// The hint shows only while the button is disabled and there are types to pick from, so call this
// after the types list has been changed.
void CPannelBaseSetting::EnableNextStep(bool enabled) {
    next_->setEnabled(enabled);
    nextHint_->setVisible(!enabled && types_->topLevelItemCount() > 0);
}

void CPannelBaseSetting::ClearLists() {
    types_->clear();
    recent_->clear();
    documents_->clear();
    EnableNextStep(false);
}

// Appends without clearing, so callers empty the list first. The family must be a valid index. Row
// n is type n of the family, which OnTypeClick and OpenSolution rely on.
void CPannelBaseSetting::FillTypes(int family, bool withRemarks) {
    const touchtool::ChipFamily &f = *frame_.Objects().chips.families[static_cast<size_t>(family)];
    for (const auto &type : f.types)
        AddRow(*types_, {QString::fromStdString(type->typeName), QString::fromStdString(type->genDate),
                         withRemarks ? Text(type->remarks.c_str()) : QString()});
}

void CPannelBaseSetting::OnFamilyClick() {
    touchtool::CMainFrame &core = frame_.Frame();
    auto promptSave = [&core] { core.PromptSaveSolution(); };
    QTreeWidgetItem *row = families_->SelectedRow();
    if (!row) {
        ClearLists();
        core.chips.SelectType(touchtool::kNone, touchtool::kNone, promptSave);
        return;
    }
    const int family = families_->indexOfTopLevelItem(row);
    core.useIicModule = 0;
    selectedFamily_ = family;
    // When the selection is refused, the lists stay as they were.
    if (!core.chips.SelectType(family, touchtool::kNone, promptSave)) return;
    ClearLists();
    FillTypes(family, true);
    // Called again although ClearLists did so: at that time the types list was empty and the hint
    // stayed hidden; now that it has rows, the hint can appear.
    EnableNextStep(false);
    const touchtool::ChipDocs &docs = core.chips.families[static_cast<size_t>(family)]->docs;
    for (size_t i = 0; i < docs.helpFiles.size(); ++i)
        AddRow(*documents_,
               {i == 0 ? "Help Files" : "", QString("%1 %2").arg(QString::fromStdString(docs.helpFiles[i].name),
                                                                 Text(docs.helpFiles[i].description.c_str()))});
    // Added even when the name is empty, because OnDocumentDblClick expects exactly one row
    // between the help files and the AP notes.
    AddRow(*documents_, {"Data Sheet", QString::fromStdString(docs.dataSheetName)});
    for (size_t i = 0; i < docs.apNotes.size(); ++i) {
        const touchtool::ApNoteInfo &note = docs.apNotes[i];
        AddRow(*documents_, {i == 0 ? "AP Note" : "", QString("%1  [ %2 ]  %3")
                                                          .arg(QString::fromStdString(note.name))
                                                          .arg(static_cast<double>(note.version), 0, 'f', 1)
                                                          .arg(Text(note.description.c_str()))});
    }
    FitColumns();
}

// The core works out the kind first, then stk_ copies it. Run this after every change of type,
// since OnNextStep chooses the page by stk_.
void CPannelBaseSetting::TakeChipKind() {
    touchtool::CMainFrame &core = frame_.Frame();
    core.TakeChipKind();
    stk_ = core.isStkChip != 0;
}

void CPannelBaseSetting::OnTypeClick() {
    touchtool::CMainFrame &core = frame_.Frame();
    auto promptSave = [&core] { core.PromptSaveSolution(); };
    QTreeWidgetItem *row = types_->SelectedRow();
    if (!row) {
        recent_->clear();
        EnableNextStep(false);
        // Keeps the family and drops only the type.
        core.chips.SelectType(core.chips.selectedFamily, touchtool::kNone, promptSave);
        return;
    }
    if (!core.chips.SelectType(core.chips.selectedFamily, types_->indexOfTopLevelItem(row), promptSave)) return;
    TakeChipKind();
    // The tuning page may not exist. A type picked by hand also resets the bars, which
    // OpenSolution does not do.
    if (touchtool::TuningBars *bars = core.tuningPage) {
        bars->TakeChipType(core.CurrentType(), core.texts);
        bars->ResetBars();
    }
    FillRecentProjects();
    EnableNextStep(true);
}

// Clears first, so the list ends up empty without a type. Files that cannot be read are left out.
void CPannelBaseSetting::FillRecentProjects() {
    recent_->clear();
    const touchtool::CChipType *type = frame_.Frame().CurrentType();
    if (!type) return;
    const std::string folder = ProjectFolderOf(frame_.Objects().appFolder, type->srcMedia);
    for (const touchtool::FolderEntry &entry : touchtool::ListFolder(folder, kProjectPattern)) {
        if (entry.isFolder) continue;
        std::string text;
        if (!touchtool::ReadTextFile(touchtool::JoinPath(folder, entry.name), text)) continue;
        const ProjectComments comments = ReadProjectComments(text);
        AddRow(*recent_, {QString::fromStdString(ProjectNameOfFile(entry.name)), QString::fromStdString(comments.date),
                          QString::fromStdString(comments.description)});
    }
    recent_->FitColumnsToWidth();
}

// Returns 1 when the project is loaded and 0 after telling the user why not; a failure returns
// before the lists are touched. The recent list is left to the caller.
int CPannelBaseSetting::OpenSolution(const std::string &path) {
    touchtool::CMainFrame &core = frame_.Frame();
    std::string error;
    const int result = touchtool::LoadSolution(
        core.chips, path, [&core] { core.PromptSaveSolution(); }, error);
    const std::string caption = core.Text("ID_WIN_TITLE");
    switch (result) {
    case touchtool::kLoadOk: break;
    case touchtool::kLoadCannotOpen:
        core.ui.Notify("T_NOFILEFOUND", core.Text("T_NOFILEFOUND"), caption, NoticeIcon::Error);
        return 0;
    case touchtool::kLoadUnknownType:
        core.ui.Notify("T_NOCHIPFOUND", core.Text("T_NOCHIPFOUND"), caption, NoticeIcon::Error);
        return 0;
    default:
        // A damaged file is named with its line; nothing was taken from it.
        core.ui.Notify("T_NOFILEFOUND", error.empty() ? core.Text("T_NOFILEFOUND") : error, caption, NoticeIcon::Error);
        return 0;
    }
    touchtool::ApplyPageValues(*core.CurrentType(), core.texts);
    // The bars keep their thresholds unless the file is of another type than they were set for.
    if (touchtool::TuningBars *bars = core.tuningPage) bars->TakeChipType(core.CurrentType(), core.texts);
    // Read after loading, because the file decides which family and type are selected.
    const int family = core.chips.selectedFamily, type = core.chips.selectedType;
    families_->clearSelection();
    families_->setCurrentItem(families_->topLevelItem(family));
    types_->clear();
    FillTypes(family, false);
    types_->FitColumnsToWidth();
    QTreeWidgetItem *row = types_->topLevelItem(type);
    types_->setCurrentItem(row);
    types_->setFocus();
    TakeChipKind();
    EnableNextStep(true);
    // Draws the new selection at once instead of waiting for the event loop.
    families_->viewport()->repaint();
    types_->viewport()->repaint();
    // Reset before the start, so a project opened during a blink gets the full four ticks.
    blinkCount_ = 0;
    blink_.start();
    return 1;
}

void CPannelBaseSetting::OnTimer() {
    // Asked for on each tick, because Qt moves the focus away from a widget that gets hidden.
    next_->setFocus();
    next_->setVisible(blinkCount_ % 2 == 1);
    if (++blinkCount_ < kBlinkTicks) return;
    blinkCount_ = 0;
    blink_.stop();
}

void CPannelBaseSetting::OnOpenProject() {
    const std::string path = frame_.Objects().ui.AskOpenPath(kOpenProjectTitle, kOpenProjectFilter);
    if (path.empty()) return;
    OpenSolution(path);
    // Runs after a failed load too and then lists the projects of whichever type is selected.
    FillRecentProjects();
}

void CPannelBaseSetting::OnNextStep() {
    if (QTreeWidgetItem *row = recent_->SelectedRow()) {
        const touchtool::CChipType *type = frame_.Frame().CurrentType();
        const std::string folder = ProjectFolderOf(frame_.Objects().appFolder, type ? type->srcMedia : "");
        // Rebuilds the file name that ProjectNameOfFile shortened: "demo" becomes "demo.jvtkpro"
        // again. A failed load keeps the page open.
        if (!OpenSolution(folder + "/" + row->text(0).toStdString() + kProjectExtension)) return;
    }
    // The page must outlive this call, as stk_ and frame_ are still used below. stk_ is tested
    // only now because OpenSolution may have changed it.
    CloseLater();
    if (stk_)
        frame_.ShowStkModePage();
    else
        frame_.ShowModeSelectPage();
}

// A click on a type has already refilled the recent list and so dropped its selection; a double
// click there goes on with the type alone, one on a recent row loads that project.
void CPannelBaseSetting::OnTypeOrProjectDblClick() {
    if (!types_->SelectedRow() && !recent_->SelectedRow()) return;
    EnableNextStep(true);
    OnNextStep();
}

void CPannelBaseSetting::OnDocumentDblClick() {
    QTreeWidgetItem *row = documents_->SelectedRow();
    const touchtool::CChipInfo &chips = frame_.Objects().chips;
    // Uses the family that was clicked, not the one in the chip data, which OpenSolution can
    // change without refilling the documents.
    if (!row || selectedFamily_ < 0 || selectedFamily_ >= static_cast<int>(chips.families.size())) return;
    const touchtool::ChipDocs &docs = chips.families[static_cast<size_t>(selectedFamily_)]->docs;
    const std::string &app = frame_.Objects().appFolder;
    const int r = documents_->indexOfTopLevelItem(row);
    const int helpCount = static_cast<int>(docs.helpFiles.size());
    DialogUserInterface &ui = frame_.Objects().ui;
    if (r < helpCount) {
        ui.OpenDocument(DocumentPath(app, docs.helpFiles[static_cast<size_t>(r)].path));
    } else if (r == helpCount) {
        ui.OpenDocument(DocumentPath(app, docs.dataSheetPath));
    } else if (r - helpCount - 1 < static_cast<int>(docs.apNotes.size())) {
        // Undoes the row order of OnFamilyClick: with two help files the data sheet is row 2, and
        // row 4 is note 4 - 2 - 1 = 1, the second one.
        const int code = ui.OpenDocument(DocumentPath(app, docs.apNotes[static_cast<size_t>(r - helpCount - 1)].path));
        if (code != 0) ui.Notify("SHELL_ERROR", ShellErrorText(code), "", NoticeIcon::Information);
    }
}

} // namespace palmora
