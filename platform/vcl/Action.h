#pragma once
// A command shared by controls and menu items: its caption, enabled, checked and visible
// state reach every linked client, Execute runs OnExecute, and Update (run when the
// application is idle) lets OnUpdate refresh the state. An action in a TActionList names its
// picture by ImageIndex in the list's Images.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Component.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/ShortCut.h"

namespace velvora::platform {

// The list actions belong to: the images their ImageIndex names.
class TActionList : public TComponent {
 public:
  explicit TActionList(TComponent* owner) : TComponent(owner) {}
  TImageList* Images() const { return FImages.Get(); }
  void SetImages(TImageList* images) { FImages = images; }

 private:
  TComponentRef<TImageList> FImages;
};

class TAction : public TComponent {
 public:
  explicit TAction(TComponent* owner);
  ~TAction() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked);
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut shortCut);
  // Clients hear of the change (and of the list's going).
  TActionList* ActionList() const { return FActionList.Get(); }
  void SetActionList(TActionList* list);

  // Runs OnExecute when the action is enabled; false when nothing ran.
  bool Execute();
  // Runs OnUpdate; false when there is none.
  bool Update();

  // Clients are told of every change; a client removes itself (or is removed when the
  // action learns it is destroyed).
  void AddClient(TComponent* client, std::function<void(TAction*)> changed);
  void RemoveClient(TComponent* client);
  int ClientCount() const { return static_cast<int>(FClients.size()); }

  // Updates every action that has a client (the application calls it when idle).
  static void UpdateAll();

  TNotifyEvent OnExecute, OnUpdate;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void Changed();
  std::string FCaption;
  bool FEnabled = true;
  bool FChecked = false;
  bool FVisible = true;
  std::string FHint;
  int FImageIndex = -1;
  TShortCut FShortCut = 0;
  TComponentRef<TActionList> FActionList{[this] { Changed(); }};
  std::vector<std::pair<TComponent*, std::function<void(TAction*)>>> FClients;
};

}  // namespace velvora::platform
