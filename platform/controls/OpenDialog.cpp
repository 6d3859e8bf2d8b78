/*
 * Lists one folder in a modal form and lets the user walk the tree and pick a file. ListFolder
 * builds the rows: the parent link, then sorted folders, then sorted files that pass MatchesMask.
 * TFileList draws and scrolls the rows around a selected row, and TOpenDialogForm handles keys and
 * the Open and Cancel buttons. Enter reloads the rows and stores the folder in the TOpenDialog,
 * whose Folder() the form reads back for paths and its header. Open either enters a folder or
 * writes FileName and closes with mrOk.
 */
#include "platform/controls/OpenDialog.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace fs = std::filesystem;

bool MatchesMask(const std::string& name, const std::string& mask) {
  size_t start = 0;
  // The bound is <= so a pattern after the last ';' is tried; "*.ini; *.skn" tests "*.ini", then
  // "*.skn" once its leading space is cut.
  while (start <= mask.size()) {
    size_t end = mask.find(';', start);
    if (end == std::string::npos) end = mask.size();
    std::string pattern = mask.substr(start, end - start);
    // A pattern of only spaces becomes empty and is skipped, as is an empty one between two ';'.
    pattern.erase(0, pattern.find_first_not_of(' '));
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::vector<TFileRow> ListFolder(const std::string& folder, const std::string& mask) {
  std::vector<TFileRow> folders, files;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives no entries instead of throwing, so the rows are
  // at most the parent link.
  for (const auto& e : fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, ec)) {
    const std::string name = e.path().filename().string();
    std::error_code ec2;
    // An entry whose type cannot be read counts as a file and must pass the mask; folders are
    // never filtered.
    if (e.is_directory(ec2))
      folders.push_back({name, true});
    else if (MatchesMask(name, mask.empty() ? "*" : mask))
      files.push_back({name, false});
  }
  auto byName = [](const TFileRow& a, const TFileRow& b) { return a.Name < b.Name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<TFileRow> rows;
  // A path with a part after its root gets the parent link: "/home" has one, "/" has none.
  if (fs::path(folder).has_relative_path()) rows.push_back({"..", true});
  rows.insert(rows.end(), folders.begin(), folders.end());
  rows.insert(rows.end(), files.begin(), files.end());
  return rows;
}

namespace {

constexpr int kRowH = 18, kListTop = 28, kButtonsH = 40;

// A push button drawn in the system colours.
class TDialogButton : public TCustomControl {
 public:
  TDialogButton(TComponent* owner, const std::string& caption) : TCustomControl(owner) { SetCaption(caption); }
  TNotifyEvent OnPress;

 protected:
  void Paint() override {
    TCanvas& c = Canvas();
    const TRect r{0, 0, Width(), Height()};
    c.Brush().SetColor(clBtnFace);
    c.FillRect(r);
    c.Brush().SetColor(clBtnShadow);
    c.FrameRect(r);
    TRect t = r;
    c.Font().SetColor(clBtnText);
    c.DrawText(Caption(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
    TCustomControl::MouseUp(button, shift, x, y);
    // A press counts only for a left-button release still inside the button.
    if (button == TMouseButton::Left && x >= 0 && y >= 0 && x < Width() && y < Height() && OnPress) OnPress(this);
  }
};

class TOpenDialogForm;

// The list of folders and files.
class TFileList : public TCustomControl {
 public:
  TFileList(TComponent* owner, TOpenDialogForm* dialog) : TCustomControl(owner), FDialog(dialog) {}
  std::vector<TFileRow> Rows;
  int Selected = 0, TopRow = 0;
  void Select(int row);
  int VisibleRows() const { return std::max(1, Height() / kRowH); }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    TCustomControl::MouseDown(button, shift, x, y);
    const int row = TopRow + y / kRowH;
    if (row >= 0 && row < static_cast<int>(Rows.size())) Select(row);
  }
  void DblClick() override;

 private:
  TOpenDialogForm* FDialog;
};

class TOpenDialogForm : public TForm {
 public:
  TOpenDialogForm(TComponent* owner, TOpenDialog& dialog) : TForm(owner), FDialog(dialog) {
    SetCaption(dialog.Title);
    SetBorderStyle(bsDialog);
    SetClientSize(360, 300);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    List = new TFileList(this, this);
    List->SetParent(this);
    // The list fills the client between the header strip and the button strip: 300 - 28 - 40 = 232
    // pixels, which is twelve rows.
    List->SetBounds(8, kListTop, 344, 300 - kListTop - kButtonsH);
    auto* ok = new TDialogButton(this, "Open");
    ok->SetParent(this);
    ok->SetBounds(196, 300 - 32, 74, 24);
    ok->OnPress = [this](TObject*) { Open(); };
    auto* cancel = new TDialogButton(this, "Cancel");
    cancel->SetParent(this);
    cancel->SetBounds(278, 300 - 32, 74, 24);
    cancel->OnPress = [this](TObject*) { SetModalResult(mrCancel); };
    // FilterIndex is 1-based, and values below 1 act as 1; an index past the filters falls back to
    // all files.
    const size_t i = static_cast<size_t>(std::max(1, dialog.FilterIndex) - 1);
    FMask = i < dialog.Filter.size() ? dialog.Filter[i].Mask : "*";
    std::error_code ec;
    // An empty InitialDir starts in the current directory; weakly_canonical makes the start
    // absolute and resolves dot parts, so parent_path later climbs real folders.
    const fs::path start = dialog.InitialDir.empty() ? fs::current_path(ec) : fs::path(dialog.InitialDir);
    Enter(fs::weakly_canonical(start, ec).string());
  }

  void Enter(const std::string& folder) {
    // The folder is stored first so that Open and Paint, which read it back through Folder(), see
    // the new one.
    FDialog.SetFolder(folder);
    List->Rows = ListFolder(folder, FMask);
    List->TopRow = 0;
    List->Select(0);
    Invalidate();
  }
  // Enter on the selected row: a folder opens, a file is taken.
  void Open() {
    if (List->Rows.empty()) return;
    const TFileRow& row = List->Rows[static_cast<size_t>(List->Selected)];
    const fs::path here(FDialog.Folder());
    if (row.Folder) {
      // The parent link climbs one level; other folders are joined to the current one.
      Enter(row.Name == ".." ? here.parent_path().string() : (here / row.Name).string());
      return;
    }
    FDialog.FileName = (here / row.Name).string();
    SetModalResult(mrOk);
  }
  TFileList* List;

 protected:
  // The form has KeyPreview set, so these keys reach it before the list; handled keys are cleared
  // to 0.
  void KeyDown(uint16_t& key, TShiftState shift) override {
    const int page = List->VisibleRows();
    switch (key) {
      case VK_UP: List->Select(List->Selected - 1); break;
      case VK_DOWN: List->Select(List->Selected + 1); break;
      // Page keys move by the rows that fit, and Select clamps the result to the list.
      case VK_PRIOR: List->Select(List->Selected - page); break;
      case VK_NEXT: List->Select(List->Selected + page); break;
      case VK_HOME: List->Select(0); break;
      case VK_END: List->Select(static_cast<int>(List->Rows.size()) - 1); break;
      case VK_RETURN: Open(); break;
      // At the root the parent path is the root itself, so Backspace stays there.
      case VK_BACK: Enter(fs::path(FDialog.Folder()).parent_path().string()); break;
      case VK_ESCAPE: SetModalResult(mrCancel); break;
      default: TForm::KeyDown(key, shift); return;
    }
    key = 0;
  }
  void Paint() override {
    TCanvas& c = Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(ClientRect());
    TRect r{8, 6, ClientWidth() - 8, kListTop - 4};
    c.Font().SetColor(clBtnText);
    c.DrawText(FDialog.Folder() + "  (" + FMask + ")", r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
  }

 private:
  TOpenDialog& FDialog;
  std::string FMask;
};

void TFileList::Select(int row) {
  const int n = static_cast<int>(Rows.size());
  // An empty list keeps 0. TopRow then follows the selection: with 12 visible rows and TopRow 0,
  // Select(15) sets TopRow to 4, so rows 4 to 15 show.
  Selected = n == 0 ? 0 : std::clamp(row, 0, n - 1);
  if (Selected < TopRow) TopRow = Selected;
  if (Selected >= TopRow + VisibleRows()) TopRow = Selected - VisibleRows() + 1;
  Invalidate();
}

void TFileList::DblClick() {
  TCustomControl::DblClick();
  FDialog->Open();
}

void TFileList::Paint() {
  TCanvas& c = Canvas();
  const TRect all{0, 0, Width(), Height()};
  c.Brush().SetColor(clWindow);
  c.FillRect(all);
  for (int i = TopRow; i < static_cast<int>(Rows.size()) && (i - TopRow) * kRowH < Height(); ++i) {
    const TRect r{1, 1 + (i - TopRow) * kRowH, Width() - 1, 1 + (i - TopRow + 1) * kRowH};
    const bool sel = i == Selected;
    c.Brush().SetColor(sel ? clHighlight : clWindow);
    c.FillRect(r);
    c.Font().SetColor(sel ? clHighlightText : clWindowText);
    const TFileRow& row = Rows[static_cast<size_t>(i)];
    TRect t{r.Left + 4, r.Top, r.Right - 4, r.Bottom};
    c.DrawText(row.Folder ? "[" + row.Name + "]" : row.Name, t,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  c.Brush().SetColor(clBtnShadow);
  c.FrameRect(all);
}

}  // namespace

bool TOpenDialog::Execute() {
  // The form lives only for this call; the chosen FileName and the last folder stay in the dialog.
  auto form = std::make_unique<TOpenDialogForm>(this, *this);
  return form->ShowModal() == mrOk;
}

}  // namespace velvora::platform
