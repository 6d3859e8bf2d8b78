#pragma once
// A plain modal message box: the text in the system font on the window colour, word-wrapped,
// and an OK button; Enter, Escape, Space or a click on OK closes it. The application reports
// errors through it until a skinned message box exists.

#include <string>

namespace velvora::platform {

class TForm;

// Makes the box (not shown). Owned by the application; the caller shows and frees it.
TForm* CreatePlainMessageBox(const std::string& title, const std::string& text);
// Shows the box modally over the active window and frees it when it closes.
void ShowPlainMessageBox(const std::string& title, const std::string& text);

}  // namespace velvora::platform
