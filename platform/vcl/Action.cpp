/*
 * Keeps a process-wide registry of live actions for UpdateAll, and a per-action list of clients,
 * each with its callback. Each setter stores only a changed value and then calls Changed, which
 * tells the clients; setting an equal value tells no one. AddClient asks for a free notification,
 * so the action drops a client on opRemove as well as on RemoveClient.
 */
#include "platform/vcl/Action.h"

#include <algorithm>

namespace velvora::platform {

namespace {
// A function-local static exists before any action's constructor uses it, whatever the static
// initialisation order.
std::vector<TAction*>& Registry() {
  static std::vector<TAction*> actions;
  return actions;
}
}  // namespace

TAction::TAction(TComponent* owner) : TComponent(owner) { Registry().push_back(this); }

TAction::~TAction() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// Iterates a copy and rechecks membership, so a client unlinked by an earlier callback is not
// called.
void TAction::Changed() {
  // A client may unlink itself while being told.
  auto clients = FClients;
  for (auto& entry : clients) {
    const auto* client = entry.first;
    const bool still = std::any_of(FClients.begin(), FClients.end(),
                                   [client](const auto& c) { return c.first == client; });
    if (still && entry.second) entry.second(this);
  }
}

void TAction::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  Changed();
}

void TAction::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  Changed();
}

void TAction::SetChecked(bool checked) {
  if (checked == FChecked) return;
  FChecked = checked;
  Changed();
}

void TAction::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  Changed();
}

void TAction::SetHint(const std::string& hint) {
  if (hint == FHint) return;
  FHint = hint;
  Changed();
}

void TAction::SetImageIndex(int index) {
  if (index == FImageIndex) return;
  FImageIndex = index;
  Changed();
}

void TAction::SetShortCut(TShortCut shortCut) {
  if (shortCut == FShortCut) return;
  FShortCut = shortCut;
  Changed();
}

void TAction::SetActionList(TActionList* list) {
  if (list == FActionList.Get()) return;
  FActionList = list;
  Changed();
}

bool TAction::Execute() {
  // Running Update first lets OnUpdate refresh FEnabled before it is checked.
  Update();
  if (!FEnabled || !OnExecute) return false;
  TNotifyEvent handler = OnExecute;  // the handler may free the action
  handler(this);
  return true;
}

bool TAction::Update() {
  if (!OnUpdate) return false;
  TNotifyEvent handler = OnUpdate;
  handler(this);
  return true;
}

void TAction::AddClient(TComponent* client, std::function<void(TAction*)> changed) {
  // Removing first keeps one entry per client; adding it again replaces its callback.
  RemoveClient(client);
  FClients.emplace_back(client, std::move(changed));
  FreeNotification(client);
}

void TAction::RemoveClient(TComponent* client) {
  auto it = std::remove_if(FClients.begin(), FClients.end(),
                           [client](const auto& c) { return c.first == client; });
  if (it == FClients.end()) return;
  FClients.erase(it, FClients.end());
}

void TAction::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove) RemoveClient(component);
}

void TAction::UpdateAll() {
  // Iterates a copy because Update handlers may create or destroy actions; a destroyed action has
  // left the registry and is skipped.
  for (TAction* a : std::vector<TAction*>(Registry())) {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), a) == r.end()) continue;
    if (!a->FClients.empty()) a->Update();
  }
}

}  // namespace velvora::platform
