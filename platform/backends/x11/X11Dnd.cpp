/*
 * Receives file drops over XDND. Handle takes the source's client messages and the reply to our
 * selection request, and it tracks one drag at a time in FSource, FTarget, FAcceptable and
 * FAwaitingList. An Enter decides from the offered types whether the drag is acceptable, and each
 * Position is answered with a Status. A Drop on an acceptable drag asks for the text/uri-list
 * selection into FProperty on the target window. ReadList reads the SelectionNotify that follows,
 * sends Finished to the source, and only then hands the decoded files to the callback.
 */
#include "platform/backends/x11/X11Dnd.h"

#include <X11/Xatom.h>

#include <utility>

#include "platform/base/UriList.h"

namespace velvora::platform::x11 {

namespace {

constexpr long kVersion = 5;

}  // namespace

// Every atom is interned once here, so Handle compares message types by value without a round
// trip.
TXdndTarget::TXdndTarget(Display* dpy, TDropped dropped) : FDpy(dpy), FDropped(std::move(dropped)) {
  auto intern = [dpy](const char* name) { return XInternAtom(dpy, name, False); };
  FAware = intern("XdndAware");
  FEnter = intern("XdndEnter");
  FPosition = intern("XdndPosition");
  FStatus = intern("XdndStatus");
  FLeave = intern("XdndLeave");
  FDrop = intern("XdndDrop");
  FFinished = intern("XdndFinished");
  FSelection = intern("XdndSelection");
  FTypeList = intern("XdndTypeList");
  FActionCopy = intern("XdndActionCopy");
  FUriList = intern("text/uri-list");
  FProperty = intern("VELVORA_XDND");
}

// Marking writes XdndAware as a single atom holding kVersion. Unmarking deletes the property, so
// sources no longer offer drags to the window.
void TXdndTarget::SetAware(Window window, bool aware) {
  if (!aware) {
    XDeleteProperty(FDpy, window, FAware);
    return;
  }
  const Atom version = kVersion;
  XChangeProperty(FDpy, window, FAware, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
}

void TXdndTarget::Reset() {
  FSource = FTarget = 0;
  FAcceptable = FAwaitingList = false;
}

// When bit 0 of the Enter's second long is set, the full type list is read from the source
// window's XdndTypeList property, at most 256 atoms. A failed read, a wrong type or a wrong format
// counts as not offered.
bool TXdndTarget::OffersUriList(const XClientMessageEvent& enter) const {
  if (!(enter.data.l[1] & 1)) {  // up to three types in the message itself
    for (int i = 2; i <= 4; ++i)
      if (static_cast<Atom>(enter.data.l[i]) == FUriList) return true;
    return false;
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(FDpy, FSource, FTypeList, 0, 256, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_ATOM && format == 32 && data) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);  // format 32: longs
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == FUriList;
  }
  if (data) XFree(data);
  return found;
}

// Replies go straight to the source window, with our window in the first long. The flush sends
// them now rather than with the next request.
void TXdndTarget::SendToSource(Atom type, long l1, long l2, long l3, long l4) {
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.display = FDpy;
  reply.xclient.window = FSource;
  reply.xclient.message_type = type;
  reply.xclient.format = 32;
  reply.xclient.data.l[0] = static_cast<long>(FTarget);
  reply.xclient.data.l[1] = l1;
  reply.xclient.data.l[2] = l2;
  reply.xclient.data.l[3] = l3;
  reply.xclient.data.l[4] = l4;
  XSendEvent(FDpy, FSource, False, NoEventMask, &reply);
  XFlush(FDpy);
}

// Accepting sends 1 and XdndActionCopy; refusing sends zeros. Either way the drag state is
// cleared, so anything that needs FTarget or FRootPoint must be read before this call.
void TXdndTarget::Finish(bool accepted) {
  SendToSource(FFinished, accepted ? 1 : 0, accepted ? static_cast<long>(FActionCopy) : 0, 0, 0);
  Reset();
}

bool TXdndTarget::Handle(const XEvent& ev) {
  if (ev.type == SelectionNotify) {
    const XSelectionEvent& s = ev.xselection;
    if (!FAwaitingList || s.requestor != FTarget || s.selection != FSelection) return false;
    ReadList(s);
    return true;
  }
  if (ev.type != ClientMessage || ev.xclient.format != 32) return false;
  const XClientMessageEvent& m = ev.xclient;
  const Window source = static_cast<Window>(m.data.l[0]);
  if (m.message_type == FEnter) {
    // A new Enter always replaces any earlier drag. It is acceptable only when the top byte of the
    // second long is at least 3 and text/uri-list is among the offered types.
    Reset();
    FSource = source;
    FTarget = m.window;
    FAcceptable = (m.data.l[1] >> 24) >= 3 && OffersUriList(m);
  } else if (m.message_type == FPosition) {
    // Messages from another source, or for another window, are consumed without a reply.
    if (source != FSource || m.window != FTarget) return true;
    // The root point is packed with x in the high 16 bits and y in the low 16: 0x00640032 gives
    // (100, 50).
    FRootPoint = {static_cast<int>((m.data.l[2] >> 16) & 0xFFFF), static_cast<int>(m.data.l[2] & 0xFFFF)};
    // Accepting asks for every move (no rectangle to stay quiet in), as a copy.
    SendToSource(FStatus, FAcceptable ? 3 : 2, 0, 0, FAcceptable ? static_cast<long>(FActionCopy) : 0);
  } else if (m.message_type == FLeave) {
    if (source == FSource) Reset();
  } else if (m.message_type == FDrop) {
    if (source != FSource || m.window != FTarget) return true;
    // A drop on a refused drag, or a second drop while the list is still awaited, is finished as
    // refused at once.
    if (!FAcceptable || FAwaitingList) return Finish(false), true;
    FAwaitingList = true;
    XDeleteProperty(FDpy, FTarget, FProperty);
    // The drop's timestamp from the third long is passed to the conversion. The answer comes as a
    // SelectionNotify for FTarget and FSelection, which Handle routes to ReadList.
    XConvertSelection(FDpy, FSelection, FUriList, FProperty, FTarget, static_cast<Time>(m.data.l[2]));
    XFlush(FDpy);
  } else {
    return false;
  }
  return true;
}

void TXdndTarget::ReadList(const XSelectionEvent& reply) {
  std::vector<std::string> files;
  bool read = false;
  if (reply.property != 0) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Anything but one complete 8-bit value within kMaxDropBytes leaves read false, so the source
    // is told the drop was refused.
    if (XGetWindowProperty(FDpy, FTarget, FProperty, 0, kMaxDropBytes / 4, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        format == 8 && after == 0 && data) {  // a chunked (INCR) reply has format 32
      files = FilePathsFromUriList(std::string_view(reinterpret_cast<const char*>(data), count));
      read = true;
    }
    if (data) XFree(data);
    XDeleteProperty(FDpy, FTarget, FProperty);
  }
  // FTarget and FRootPoint are copied first because Finish resets them. The callback runs last,
  // after the source has its answer, and only when the list yielded at least one file.
  const Window target = FTarget;
  const TPoint point = FRootPoint;
  Finish(read && !files.empty());
  if (!files.empty()) FDropped(target, point, std::move(files));
}

}  // namespace velvora::platform::x11
