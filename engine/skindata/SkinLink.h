#pragma once
// TspSkinLink: the one member through which a component uses a skin data. It holds the
// reference (null once the skin data is destroyed) and, while it points at one, listens to its
// changes and calls the holder's two reactions:
//  - before: the content is about to change; pictures and records are still there. Drop what
//    was borrowed from them (close an open menu, forget a record).
//  - gone: the skin data is destroyed (the link reads null by then); without one, "before".
//  - after: the new content is in place. Re-skin: look records up again, re-measure, repaint.
//  - option (OnOptionChange, optional): one of the options of how forms show the skin changed
//    (scSkinnableForm, scLayeredBorders, scAeroBlur); holders without it ignore them.
// Where "after" falls: after the content is in place and before the WM_CHANGESKINDATA window
// broadcast, components (rank slrComponent) before skinned forms (slrForm). A skinned form raises
// the program's OnChangeSkinData at the end of its rebuild, so the program's handler always finds
// the controls, menus and hints re-skinned. The broadcasts stay for programs that listen to them;
// engine classes react through their link and never compare a message's WParam with their skin.
// A skin data in BuildMode sends no broadcasts and tells no form, only components.
//
//   TspSkinLink FSkin{[this] { DropRecords(); }, [this] { Reskin(); }};
//   FSkin = value;                      // SetSkinData
//   if (FSkin) FSkin->Content()...      // SkinData() when drawing

#include <functional>
#include <utility>

#include "engine/skindata/SkinData.h"

namespace velvora::engine {

class TspSkinLink {
 public:
  using TReaction = std::function<void()>;

  explicit TspSkinLink(TReaction before = {}, TReaction after = {},
                       TspSkinListenerRank rank = TspSkinListenerRank::slrComponent,
                       TReaction gone = {})
      : FBefore(std::move(before)), FAfter(std::move(after)), FGone(std::move(gone)), FRank(rank) {}
  TspSkinLink(const TspSkinLink&) = delete;
  TspSkinLink& operator=(const TspSkinLink&) = delete;

  using TOptionReaction = std::function<void(TspSkinChange option)>;
  void OnOptionChange(TOptionReaction react) { FOption = std::move(react); }

  TspSkinData* SkinData() const { return FSkinData.Get(); }
  operator TspSkinData*() const { return FSkinData.Get(); }
  TspSkinData* operator->() const { return FSkinData.Get(); }

  // Points the link at value (null: at none) and listens to it instead. Calls neither reaction:
  // whoever sets a skin data re-skins as setting it requires.
  void SetSkinData(TspSkinData* value) {
    if (value == FSkinData.Get()) return;
    FListening.Stop();
    FSkinData = value;
    if (!value) return;
    FListening = value->Listen(
        [this](TspSkinChange change) {
          // Copies: the reaction may free the holder and this link with it.
          if (change != TspSkinChange::scBefore && change != TspSkinChange::scAfter) {
            const TOptionReaction option = FOption;
            if (option) option(change);
            return;
          }
          const TReaction react = change == TspSkinChange::scBefore ? FBefore : FAfter;
          if (react) react();
        },
        FRank);
  }
  TspSkinLink& operator=(TspSkinData* value) {
    SetSkinData(value);
    return *this;
  }

 private:
  TReaction FBefore, FAfter, FGone;
  TOptionReaction FOption;
  TspSkinListenerRank FRank;
  TspSkinDataListening FListening;
  platform::TComponentRef<TspSkinData> FSkinData{[this] {
    FListening.Stop();
    const TReaction react = FGone ? FGone : FBefore;
    if (react) react();
  }};
};

}  // namespace velvora::engine
