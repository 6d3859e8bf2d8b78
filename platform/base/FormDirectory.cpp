/*
 * Holds the process-wide form directory: FormDirectory returns the installed one, or a built-in
 * empty directory that lists no forms and answers every message with 0, so callers never need a
 * null check.
 */
#include "platform/base/FormDirectory.h"

namespace velvora::platform {

namespace {
class EmptyDirectory : public IFormDirectory {
 public:
  std::vector<OpenForm> OpenForms() const override { return {}; }
  LRESULT SendMessage(uintptr_t, uint32_t, WPARAM, LPARAM) override { return 0; }
};

EmptyDirectory gEmpty;
IFormDirectory* gDirectory = nullptr;
}  // namespace

IFormDirectory& FormDirectory() { return gDirectory ? *gDirectory : gEmpty; }

IFormDirectory* SetFormDirectory(IFormDirectory* directory) {
  IFormDirectory* previous = gDirectory;
  gDirectory = directory;
  return previous;
}

}  // namespace velvora::platform
