#pragma once
// The receiving side of X drag and drop (XDND, version 5) for files: a window marked aware
// (XdndAware) takes a drag that offers text/uri-list, answers the source's positions, asks for
// the list at the drop and hands its local files on. The list is outside text: it is read up to
// kMaxDropBytes (a larger one, or one sent in chunks, is refused) and decoded strictly
// (platform/base/UriList.h). Internal to the x11 backend (Xlib types in the interface).

#include <X11/Xlib.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"

namespace velvora::platform::x11 {

inline constexpr size_t kMaxDropBytes = size_t{1} << 20;

class TXdndTarget {
 public:
  // dropped(window, root point, files): a drop on one of our windows brought files.
  using TDropped = std::function<void(Window, TPoint, std::vector<std::string>)>;
  TXdndTarget(Display* dpy, TDropped dropped);

  void SetAware(Window window, bool aware);
  // XDND's client messages to our windows and the reply to our request for the list: true
  // when the event was one of them.
  bool Handle(const XEvent& ev);

 private:
  void Reset();
  void SendToSource(Atom type, long l1, long l2, long l3, long l4);
  void Finish(bool accepted);
  void ReadList(const XSelectionEvent& reply);
  bool OffersUriList(const XClientMessageEvent& enter) const;

  Display* FDpy;
  TDropped FDropped;
  Atom FAware, FEnter, FPosition, FStatus, FLeave, FDrop, FFinished, FSelection, FTypeList,
      FActionCopy, FUriList, FProperty;
  // The drag under way: its source, the window of ours it is over, what it offers, where it is.
  Window FSource = 0, FTarget = 0;
  bool FAcceptable = false, FAwaitingList = false;
  TPoint FRootPoint;
};

}  // namespace velvora::platform::x11
