#pragma once
// Shared helpers of the skin data tests: a scratch folder and a listener standing in for the
// open forms.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/FormDirectory.h"

namespace velvora::test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Records every message sent to its forms as "form:message".
class FormListener : public platform::IFormDirectory {
 public:
  explicit FormListener(std::vector<platform::OpenForm> forms);
  ~FormListener() override;
  std::vector<platform::OpenForm> OpenForms() const override { return forms_; }
  platform::LRESULT SendMessage(uintptr_t handle, uint32_t msg, platform::WPARAM wparam,
                                platform::LPARAM lparam) override;
  std::vector<std::string> log;
  std::vector<platform::WPARAM> senders;

 private:
  std::vector<platform::OpenForm> forms_;
  platform::IFormDirectory* previous_;
};

}  // namespace velvora::test
