/*
 * For each of five commands in turn, takes the first visible object with a skin rect in a picture
 * and that command. Commands without such an object are left out, giving zero to five entries.
 */
#include "engine/form/objects/SkinObjects.h"

namespace velvora::engine {

std::vector<TspActiveSkinObject*> OrderedCaptionButtons(
    const std::vector<std::unique_ptr<TspActiveSkinObject>>& objects) {
  std::vector<TspActiveSkinObject*> out;
  for (TStdCommand want : {TStdCommand::cmClose, TStdCommand::cmMaximize, TStdCommand::cmMinimize,
                           TStdCommand::cmRollUp, TStdCommand::cmMinimizeToTray})
    for (const auto& o : objects)
      if (o->Visible() && o->SkinRectInAPicture() && o->WindowCommand() == want) {
        out.push_back(o.get());
        break;
      }
  return out;
}

}  // namespace velvora::engine
