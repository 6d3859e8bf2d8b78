#pragma once
// The open-file dialog: a modal window listing the folders and the files of one folder that
// match the chosen filter's masks. Keyboard: arrows, Home/End, Enter opens a folder or takes
// the file, Backspace goes up, Escape cancels. Mouse: a click selects, a double click opens,
// the Open and Cancel buttons.

#include <string>
#include <vector>

#include "platform/base/Component.h"

namespace velvora::platform {

struct TFilterEntry {
  std::string Text;
  std::string Mask;  // one or more patterns separated by ';' ("*.ini;*.skn")
};

// Whether a file name matches one of the ';'-separated patterns (* and ?, case-insensitive).
bool MatchesMask(const std::string& name, const std::string& mask);

// One row of the list: a folder (".." for the parent) or a file.
struct TFileRow {
  std::string Name;
  bool Folder = false;
};
// The rows of a folder: ".." unless it is the root, folders, then matching files, each sorted.
std::vector<TFileRow> ListFolder(const std::string& folder, const std::string& mask);

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}

  std::string Title = "Open";
  std::string InitialDir;
  std::string DefaultExt;
  std::vector<TFilterEntry> Filter;
  int FilterIndex = 1;  // 1-based, as stored with the filter
  std::string FileName;  // the chosen file, with its folder

  // Shows the dialog modally; true when a file was chosen (FileName), false when cancelled.
  bool Execute();
  // The folder shown by the open dialog (while Execute runs) or the one it ended in.
  const std::string& Folder() const { return FFolder; }
  void SetFolder(std::string folder) { FFolder = std::move(folder); }

 private:
  std::string FFolder;
};

}  // namespace velvora::platform
