#pragma once
// The replaceable texts the engine puts on screen (menu captions, hints, dialog labels), as
// name=text lines. A text is looked up by name without regard to case, first line wins.

#include <string>
#include <string_view>

#include "platform/base/Component.h"
#include "platform/base/StringList.h"

namespace velvora::engine {

using platform::TComponent;
using platform::TStringList;

class TspResourceStrData : public TComponent {
 public:
  explicit TspResourceStrData(TComponent* owner);

  const TStringList& ResStrings() const { return FResStrs; }
  void SetResStrings(const TStringList& lines) { FResStrs = lines; }
  int CharSet() const { return FCharSet; }
  void SetCharSet(int value) { FCharSet = value; }

  // Everything after the first "=" of the first line with that name; empty when none.
  std::string GetResStr(std::string_view resName) const;

 private:
  TStringList FResStrs;
  int FCharSet = 1;
};

// The built-in English text of a name (empty for a name the engine does not know).
std::string DefaultResStr(std::string_view resName);

}  // namespace velvora::engine
