// Pasted text through the native edit and memo: whatever the bytes, the text the control keeps
// is valid UTF-8 without the control characters its mode drops, the caret and selection stay
// inside it, and moving, deleting, undoing and painting over it work.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/TextCodec.h"
#include "platform/controls/Memo.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

using namespace velvora::platform;

namespace {

struct World {
  TEdit* edit = nullptr;
  TMemo* memo = nullptr;
  World() {
    InstallWindowBackend(std::make_unique<THeadlessBackend>());
    auto* form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 300, 200);
    edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(0, 0, 120, 22);
    memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(0, 30, 200, 100);
    memo->SetScrollBars(TScrollStyle::ssVertical);
    form->Show();
    ProcessMessages();
  }
};

void Check(TCustomEdit& c, bool multiLine, std::string_view bytes) {
  c.SetText({});
  SetClipboardText(std::string(bytes));
  c.PasteFromClipboard();
  const std::string& text = c.Text();
  if (ValidUtf8(text) != text) std::abort();
  for (unsigned char ch : text)
    if ((ch < 0x20 && !(multiLine && (ch == '\n' || ch == '\t'))) || ch == 0x7F) std::abort();
  if (static_cast<size_t>(c.SelStart()) > text.size()) std::abort();
  const HWND h = c.Handle();
  for (UINT key : {VK_LEFT, VK_LEFT, VK_UP, VK_BACK, VK_HOME, VK_RIGHT, VK_DELETE, VK_END, VK_PRIOR})
    SendMessage(h, WM_KEYDOWN, key, 0);
  SendMessage(h, WM_CHAR, 0x301, 0);  // a combining mark typed on whatever stands there
  UpdateWindow(h);
  c.Undo();
  c.SelectAll();
  if (static_cast<size_t>(c.SelLength()) != c.Text().size()) std::abort();
  c.CopyToClipboard();
  if (!c.Text().empty() && GetClipboardText() != c.Text()) std::abort();
  c.SetSelStart(static_cast<int>(c.Text().size() / 2));
  c.SetSelLength(3);
  if (static_cast<size_t>(c.SelStart()) + static_cast<size_t>(c.SelLength()) > c.Text().size()) std::abort();
  UpdateWindow(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(*world.edit, false, bytes);
  Check(*world.memo, true, bytes);
  return 0;
}
