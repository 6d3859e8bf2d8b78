/*
 * Owns and reads the CLIPBOARD and PRIMARY selections as UTF-8 text. Offering makes the hidden
 * FOwner window the owner and keeps the text shared, so Answer can reply in one property or as an
 * INCR transfer. That transfer is tracked in FSends and advanced each time the requestor deletes
 * its property. Reading runs one request at a time in FRead: BeginRead converts into one of four
 * rotating properties on a lazily made FReader window, and Handle feeds the replies and chunks to
 * OnReply and OnChunk. The caller watches FRead.state, calls TimedOut when the owner is too slow,
 * and calls TakeText once the state is Done.
 */
#include "platform/backends/x11/X11Selection.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>

#include "platform/base/TextCodec.h"

namespace velvora::platform::x11 {

namespace {

constexpr size_t kReadProperties = 4;  // names a read asks into, taken in turn

// Each byte of 0x80 or more becomes two UTF-8 bytes: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 =
// 0xA9.
std::string Utf8FromLatin1(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A property's value as bytes, when it is one of 8-bit items; the server keeps it unless
// `remove` (and all of it was read). `tooLong`: more than maxBytes were there.
struct TProperty {
  bool ok = false;
  Atom type = 0;
  int format = 0;
  std::string bytes;
  unsigned long first32 = 0;  // the first item of a 32-bit property (INCR's size)
  bool tooLong = false;
};
TProperty ReadProperty(Display* dpy, Window w, Atom property, size_t maxBytes, bool remove) {
  TProperty p;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // Lengths are in 32-bit units, so asking for one unit beyond maxBytes/4 fetches bytes past the
  // limit. For 32 MiB that is 32 MiB plus 4 bytes, and any excess shows up as items above maxBytes
  // or a nonzero after.
  const long units = static_cast<long>(maxBytes / 4 + 1);  // one more byte than allowed shows up
  if (XGetWindowProperty(dpy, w, property, 0, units, remove ? True : False, AnyPropertyType, &p.type,
                         &p.format, &items, &after, &data) != Success) {
    if (data) XFree(data);
    return p;
  }
  p.ok = true;
  if (data && p.format == 8) {
    p.tooLong = after > 0 || items > maxBytes;
    if (!p.tooLong) p.bytes.assign(reinterpret_cast<const char*>(data), items);
  } else if (data && p.format == 32 && items > 0) {
    p.first32 = *reinterpret_cast<const unsigned long*>(data);
  }
  if (data) XFree(data);
  return p;
}

}  // namespace

// Code points above 0xFF become '?', so STRING requests get a lossy Latin-1 copy.
std::string Latin1FromUtf8(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const uint32_t cp = DecodeUtf8(s, i);
    out += static_cast<char>(cp <= 0xFF ? cp : '?');
  }
  return out;
}

// All names are interned in one XInternAtoms round trip and written back through their pointers in
// the same order. The const_cast only satisfies Xlib's char** parameter.
void InternAtoms(Display* dpy, const std::vector<std::pair<Atom*, std::string>>& names) {
  std::vector<char*> text;
  for (const auto& [atom, name] : names) text.push_back(const_cast<char*>(name.c_str()));
  std::vector<Atom> atoms(text.size(), 0);
  XInternAtoms(dpy, text.data(), int(text.size()), False, atoms.data());
  size_t i = 0;
  for (const auto& [atom, name] : names) *atom = atoms[i++];
}

TSelections::TSelections(Display* dpy, Window root, uint64_t (*monotonicMs)())
    : FDpy(dpy), FRoot(root), FNow(monotonicMs) {
  // The four VELVORA_SELECTION_n names are the properties that reads rotate through. FOwner is a
  // 1x1 input-only window off screen that stands as owner of whatever we offer.
  FProperties.resize(kReadProperties);
  std::vector<std::pair<Atom*, std::string>> names{
      {&FClipboard, "CLIPBOARD"}, {&FTargets, "TARGETS"}, {&FUtf8, "UTF8_STRING"}, {&FText, "TEXT"}, {&FIncr, "INCR"}};
  for (size_t i = 0; i < kReadProperties; ++i) names.emplace_back(&FProperties[i], "VELVORA_SELECTION_" + std::to_string(i));
  InternAtoms(dpy, names);
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  FOwner = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
}

TSelections::~TSelections() {
  // Requestors still receiving chunks stop sending their PropertyNotify events to us before our
  // windows go.
  for (const TSend& s : FSends) XSelectInput(FDpy, s.requestor, NoEventMask);
  if (FReader) XDestroyWindow(FDpy, FReader);
  XDestroyWindow(FDpy, FOwner);
}

// --- Offering

TSelections::TOffer* TSelections::OfferFor(Atom selection) {
  if (selection == FClipboard) return &FClipboardOffer;
  if (selection == XA_PRIMARY) return &FPrimaryOffer;
  return nullptr;
}

bool TSelections::Offer(Atom selection, const std::string& text, Time time) {
  TOffer* offer = OfferFor(selection);
  if (!offer) return false;
  XSetSelectionOwner(FDpy, selection, FOwner, time);
  // Ownership is read back because XSetSelectionOwner reports no failure. When another client
  // keeps the selection, the offer is cleared and false is returned.
  offer->owned = XGetSelectionOwner(FDpy, selection) == FOwner;
  // The text is held by shared pointer, so transfers already under way keep their copy when a new
  // offer or a SelectionClear replaces it.
  offer->text = offer->owned ? std::make_shared<const std::string>(text) : nullptr;
  return offer->owned;
}

const std::string* TSelections::Offered(Atom selection) const {
  const TOffer* offer = selection == FClipboard ? &FClipboardOffer : selection == XA_PRIMARY ? &FPrimaryOffer : nullptr;
  return offer && offer->owned && offer->text ? offer->text.get() : nullptr;
}

void TSelections::Answer(const XSelectionRequestEvent& req) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = req.requestor;
  reply.xselection.selection = req.selection;
  reply.xselection.target = req.target;
  reply.xselection.time = req.time;
  // The reply keeps property None, which refuses the request, unless we own the selection and the
  // target is TARGETS, UTF8_STRING, TEXT or STRING.
  reply.xselection.property = None;
  const Atom property = req.property != None ? req.property : req.target;  // old clients
  const TOffer* offer = OfferFor(req.selection);
  if (offer && offer->owned && offer->text && req.owner == FOwner) {
    std::shared_ptr<const std::string> data;
    Atom type = 0;
    if (req.target == FTargets) {
      Atom list[] = {FTargets, FUtf8, XA_STRING, FText};
      XChangeProperty(FDpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), 4);
      reply.xselection.property = property;
    } else if (req.target == FUtf8 || req.target == FText) {
      data = offer->text;
      type = FUtf8;
    } else if (req.target == XA_STRING) {
      data = std::make_shared<const std::string>(Latin1FromUtf8(*offer->text));
      type = XA_STRING;
    }
    if (data) {
      TSend s{req.requestor, property, type, data, 0, false, FNow()};
      // A value fits in one request when it is smaller than the server's maximum request length in
      // bytes, less 256. A maximum of 65535 units gives 262140 - 256 = 261884 bytes.
      const size_t oneRequest = static_cast<size_t>(XMaxRequestSize(FDpy)) * 4 - 256;
      if (data->size() < oneRequest) {
        XChangeProperty(FDpy, req.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data->data()), static_cast<int>(data->size()));
      } else {
        // In chunks: INCR with the size, then a chunk each time the requestor deletes the
        // property, and an empty one to end.
        DropIdleSends();
        // Watching the requestor's property changes lets its deletions reach Handle, which answers
        // each one with the next chunk.
        XSelectInput(FDpy, req.requestor, PropertyChangeMask);
        const unsigned long size = data->size();
        XChangeProperty(FDpy, req.requestor, property, FIncr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        FSends.push_back(std::move(s));
      }
      reply.xselection.property = property;
    }
  }
  XSendEvent(FDpy, req.requestor, False, NoEventMask, &reply);
  XFlush(FDpy);
}

// Each call writes the next chunk at s.offset. Once the data is used up it writes the empty chunk
// that ends the transfer, and the call after that returns false so Handle drops the send. With
// 600000 bytes and 261884-byte chunks, the requestor gets 261884, 261884, 76232 and then 0 bytes.
bool TSelections::SendChunk(TSend& s) {
  if (s.finished) return false;
  const size_t chunk = static_cast<size_t>(XMaxRequestSize(FDpy)) * 4 - 256;
  const size_t n = std::min(chunk, s.data->size() - s.offset);
  XChangeProperty(FDpy, s.requestor, s.property, s.type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(s.data->data() + s.offset), static_cast<int>(n));
  s.offset += n;
  s.finished = n == 0;
  s.progressMs = FNow();
  XFlush(FDpy);
  return true;
}

void TSelections::StopWatching(Window requestor) {
  // A window stays watched while another send to it remains. Our own reader and owner windows
  // always keep their event masks.
  const bool more = std::any_of(FSends.begin(), FSends.end(), [&](const TSend& s) { return s.requestor == requestor; });
  if (!more && requestor != FReader && requestor != FOwner) XSelectInput(FDpy, requestor, NoEventMask);
}

// Drops sends that have taken no chunk for kSendIdleMs, so a requestor that stopped deleting its
// property is not kept forever. This runs only when a new chunked send starts.
void TSelections::DropIdleSends() {
  const uint64_t now = FNow();
  for (size_t i = 0; i < FSends.size();) {
    if (now - FSends[i].progressMs < kSendIdleMs) {
      ++i;
      continue;
    }
    const Window requestor = FSends[i].requestor;
    FSends.erase(FSends.begin() + static_cast<std::ptrdiff_t>(i));
    StopWatching(requestor);
  }
}

// --- Reading

Window TSelections::ReadWindow() {
  if (!FReader) {
    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;
    FReader = XCreateWindow(FDpy, FRoot, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
  }
  return FReader;
}

// Destroying the window sends any late reply or chunk for the abandoned read to nowhere.
// ReadWindow makes a fresh window for the next read.
void TSelections::RetireReadWindow() {
  if (!FReader) return;
  XDestroyWindow(FDpy, FReader);
  FReader = 0;
  XFlush(FDpy);
}

void TSelections::BeginRead(Atom selection, Time time) {
  // Any read under way is abandoned first. An owner that just timed out is not asked again while
  // it still owns the same selection and kSilentOwnerMs has not passed; the read fails at once
  // instead.
  Abandon();
  FRead = TRead{};
  FRead.selection = selection;
  FRead.time = time;
  if (FSilent.owner && FSilent.selection == selection && FNow() < FSilent.untilMs &&
      XGetSelectionOwner(FDpy, selection) == FSilent.owner) {
    FRead.state = TReadState::Failed;  // it did not answer a moment ago
    return;
  }
  Request();
}

void TSelections::OwnerChanged(Atom selection) {
  // A new owner of the silenced selection ends the silence.
  if (selection == FSilent.selection) FSilent = TSilentOwner{};
}

void TSelections::TimedOut() {
  const Atom selection = FRead.selection;
  Abandon();
  // The owner at the moment of the timeout is remembered as silent for kSilentOwnerMs.
  FSilent = {selection, XGetSelectionOwner(FDpy, selection), FNow() + kSilentOwnerMs};
}

void TSelections::Request() {
  // Requests take the four properties in turn and delete the chosen one first, so an old value or
  // a late answer is not taken for this request. Target 0 asks for UTF8_STRING; after one refusal,
  // STRING is asked for.
  FRead.property = FProperties[FNextProperty++ % FProperties.size()];
  FRead.state = TReadState::Waiting;
  FRead.progressMs = FNow();
  const Window w = ReadWindow();
  XDeleteProperty(FDpy, w, FRead.property);
  const Atom target = FRead.target == 0 ? FUtf8 : XA_STRING;
  XConvertSelection(FDpy, FRead.selection, target, FRead.property, w, FRead.time);
  XFlush(FDpy);
}

void TSelections::OnReply(const XSelectionEvent& ev) {
  if (ev.property == None) {  // refused: STRING next, then give up
    if (++FRead.target < 2) {
      Request();
    } else {
      FRead.state = TReadState::Failed;
    }
    return;
  }
  // A reply naming another property belongs to an earlier request and is ignored.
  if (ev.property != FRead.property) return;
  FRead.progressMs = FNow();
  TProperty p = ReadProperty(FDpy, FReader, FRead.property, kMaxSelectionBytes, false);
  if (!p.ok) return Fail(false);
  if (p.type == FIncr) {
    // The owner sends chunks from now on; its size is a lower bound.
    if (p.first32 > kMaxSelectionBytes) return Fail(true);
    FRead.chunked = true;
    XDeleteProperty(FDpy, FReader, FRead.property);  // asks for the first chunk
    XFlush(FDpy);
    return;
  }
  if (p.tooLong) return Fail(true);
  XDeleteProperty(FDpy, FReader, FRead.property);
  // The property is deleted before the type check, so nothing is left on the reader window. Only
  // 8-bit UTF8_STRING or STRING values are taken.
  if (p.format != 8 || (p.type != FUtf8 && p.type != XA_STRING)) return Fail(false);
  FRead.type = p.type;
  FRead.data = std::move(p.bytes);
  FRead.state = TReadState::Done;
}

void TSelections::OnChunk() {
  FRead.progressMs = FNow();
  // Each chunk may fill only what is left of kMaxSelectionBytes: with 30 MiB gathered, a chunk
  // over 2 MiB fails the read as too large.
  const size_t room = kMaxSelectionBytes - FRead.data.size();
  // Reading with removal empties the property, and once that is flushed, the owner is told to send
  // the next chunk.
  TProperty p = ReadProperty(FDpy, FReader, FRead.property, room, true);
  if (!p.ok) return Fail(false);
  if (p.tooLong) return Fail(true);
  XFlush(FDpy);  // the deletion asks for the next chunk
  if (p.bytes.empty()) {  // the empty chunk ends the transfer
    FRead.state = TReadState::Done;
    return;
  }
  // Chunks must be 8-bit UTF8_STRING or STRING, and all of one type. FRead.type stays 0 until the
  // first chunk sets it.
  if (p.format != 8 || (p.type != FUtf8 && p.type != XA_STRING) || (FRead.type && p.type != FRead.type))
    return Fail(false);
  FRead.type = p.type;
  FRead.data += p.bytes;
}

void TSelections::Fail(bool tooLarge) {
  // Only a text that is too large is reported on stderr; other failures are silent.
  if (tooLarge)
    std::fprintf(stderr, "velvora: the selection's text is larger than %zu MiB; it was not pasted\n",
                 kMaxSelectionBytes >> 20);
  Abandon();
  FRead.state = TReadState::Failed;
}

void TSelections::Abandon() {
  // The owner may still answer or send chunks: they go to a window that is gone.
  if (FRead.state == TReadState::Waiting) RetireReadWindow();
  FRead.state = TReadState::Idle;
  // Clearing and shrinking releases a buffer that can hold up to kMaxSelectionBytes.
  FRead.data.clear();
  FRead.data.shrink_to_fit();
}

std::string TSelections::TakeText() {
  // STRING text is turned into UTF-8, and FRead is reset so the next read starts clean.
  std::string text = FRead.type == XA_STRING ? Utf8FromLatin1(FRead.data) : std::move(FRead.data);
  FRead = TRead{};
  return text;
}

// --- Events

bool TSelections::Handle(const XEvent& ev) {
  // Each case returns true only for events that concern our windows, so the caller can pass the
  // others on.
  switch (ev.type) {
    case SelectionRequest:
      if (ev.xselectionrequest.owner != FOwner) return false;
      Answer(ev.xselectionrequest);
      return true;
    case SelectionClear:
      if (ev.xselectionclear.window != FOwner) return false;
      if (TOffer* offer = OfferFor(ev.xselectionclear.selection)) *offer = TOffer{};
      return true;  // transfers under way finish with the text they started with
    case SelectionNotify:
      if (!FReader || ev.xselection.requestor != FReader) return false;
      // Replies to our reader are consumed even when no read waits for them. Only a waiting,
      // unchunked read of the same selection acts on one.
      if (FRead.state == TReadState::Waiting && !FRead.chunked && ev.xselection.selection == FRead.selection)
        OnReply(ev.xselection);
      return true;
    case PropertyNotify: {
      const XPropertyEvent& p = ev.xproperty;
      if (FReader && p.window == FReader) {
        // On the reader window, only new values of the current property matter, and only during a
        // chunked read; deletions there are our own.
        if (p.state == PropertyNewValue && p.atom == FRead.property && FRead.chunked &&
            FRead.state == TReadState::Waiting)
          OnChunk();
        return true;
      }
      // Other deletions mean a requestor took a chunk. The matching send gets its next chunk, or
      // is removed once finished.
      if (p.state != PropertyDelete) return false;
      for (size_t i = 0; i < FSends.size(); ++i) {
        TSend& s = FSends[i];
        if (s.requestor != p.window || s.property != p.atom) continue;
        if (!SendChunk(s)) {
          FSends.erase(FSends.begin() + static_cast<std::ptrdiff_t>(i));
          StopWatching(p.window);
        }
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace velvora::platform::x11
