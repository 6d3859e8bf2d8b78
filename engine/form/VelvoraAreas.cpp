// Controls linked to skin areas: a client-mode face keeps a control (an edit, a list) in a
// rectangle its skin names, and the control follows the area when the window is sized or
// the skin changes.

#include "engine/form/Velvora.h"

namespace velvora::engine {

using namespace platform;

void TspVelvora::LinkControlToArea(const std::string& AreaName, TControl* Control) {
  if (!Control || GetAreaRect(AreaName).IsEmpty()) return;
  UnLinkControlFromArea(Control);
  Control->SetAlign(alNone);
  auto link = std::make_unique<TAreaLink>();
  link->AreaName = AreaName;
  link->Control = Control;
  FAreaList.push_back(std::move(link));
  ArrangeAreaControls();
}

void TspVelvora::UnLinkControlFromArea(TControl* Control) {
  for (auto it = FAreaList.begin(); it != FAreaList.end(); ++it)
    if ((*it)->Control == Control) {
      FAreaList.erase(it);
      return;
    }
}

TRect TspVelvora::CalcAreaRect(const TspDataSkinArea& Area) const {
  if (!Area.UseAnchors) return CalcObjectRect(Area.AreaRect);
  if (!Skinned()) return Area.AreaRect;
  const int dX = FLayout.NewRBPoint.X - FSD->Content().RBPoint.X, dY = FLayout.NewRBPoint.Y - FSD->Content().RBPoint.Y;
  TRect r = Area.AreaRect;
  if (Area.AnchorBottom) {
    if (!Area.AnchorTop) r.Top += dY;
    r.Bottom += dY;
  }
  if (Area.AnchorRight) {
    if (!Area.AnchorLeft) r.Left += dX;
    r.Right += dX;
  }
  return r;
}

void TspVelvora::ArrangeAreaControls() {
  if (FSupportNCArea || !Skinned() || FAreaList.empty()) return;
  const bool resizable = IsResizableSkin();
  auto alive = FLife.Watch();
  // Sizing a control runs its handlers: walk a copy of the names and controls.
  std::vector<std::pair<std::string, TControl*>> links;
  for (const auto& l : FAreaList)
    if (l->Control) links.emplace_back(l->AreaName, l->Control.Get());
  for (const auto& [name, control] : links) {
    const TspDataSkinArea* area = nullptr;
    for (const auto& a : FSD->Content().AreaList)
      if (a.IDName == name) area = &a;  // the last of that name, as GetAreaRect
    if (!area || area->AreaRect.IsEmpty()) continue;
    const TRect r = resizable ? CalcAreaRect(*area) : area->AreaRect;
    bool stillLinked = false;
    for (const auto& l : FAreaList) stillLinked |= l->Control == control;
    if (!stillLinked) continue;
    control->SetBoundsRect(r);
    if (!alive || !Skinned()) return;
  }
}

}  // namespace velvora::engine
