#pragma once
// The CLIPBOARD and PRIMARY selections as UTF-8 text, one code for both: our text offered to
// other clients, and another client's text read. Both directions go in one piece or, when the
// text is too large for one request, in chunks (INCR).
// Internal to the x11 backend (Xlib types in the interface).
//
// Reading is a small machine fed by events: BeginRead asks the owner, Handle takes its answer
// and the chunks that follow, and the read ends Done or Failed. Every read asks into a
// property of its own (a few names taken in turn, emptied before use), and a read that is
// given up retires the window it read into: an owner that answers late, or goes on sending
// chunks, writes to a window that is gone, never into a later read.

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velvora::platform::x11 {

// The largest text taken from another client's selection: 32 MiB. A larger text is refused
// whole, never cut (a paste of it inserts nothing), and the refusal is written to stderr.
inline constexpr size_t kMaxSelectionBytes = size_t{32} << 20;

// UTF-8 to Latin-1 (characters beyond it become '?'), for STRING properties.
std::string Latin1FromUtf8(const std::string& s);

// Interns every name in one request, one round trip instead of one per name (the backend's
// and the selections' atoms at start-up): each atom goes where its pair's pointer says.
void InternAtoms(Display* dpy, const std::vector<std::pair<Atom*, std::string>>& names);

class TSelections {
 public:
  // monotonicMs: the clock reads time out by, in milliseconds.
  TSelections(Display* dpy, Window root, uint64_t (*monotonicMs)());
  ~TSelections();
  TSelections(const TSelections&) = delete;
  TSelections& operator=(const TSelections&) = delete;

  Atom Clipboard() const { return FClipboard; }

  // --- Offering: text on CLIPBOARD or PRIMARY until another client takes the selection.
  // False when the server did not give it to us (an older time than the owner's).
  bool Offer(Atom selection, const std::string& text, Time time);
  // The text we offer while we own selection, else nullptr.
  const std::string* Offered(Atom selection) const;
  // A requestor that stops taking chunks is dropped after this long without progress.
  static constexpr uint64_t kSendIdleMs = 10000;

  // --- Reading another client's selection, one read at a time (a new one gives up the one
  // before). UTF8_STRING is asked first, STRING when the owner refuses it. An owner that let a
  // read time out (TimedOut) is not asked again for kSilentOwnerMs: reads of it fail at once
  // (ten quick pastes from a hung program wait once, not ten times).
  enum class TReadState { Idle, Waiting, Done, Failed };
  static constexpr uint64_t kSilentOwnerMs = 5000;
  void BeginRead(Atom selection, Time time);
  TReadState ReadState() const { return FRead.state; }
  // When the owner last answered (its reply or a chunk): a read times out counting from there.
  uint64_t LastProgressMs() const { return FRead.progressMs; }
  // The text of a Done read (UTF-8); the read is over.
  std::string TakeText();
  // Gives up a read that waits: nothing the owner sends for it later is ever read.
  void Abandon();
  // Gives up a read whose owner did not answer in time, and remembers that owner as silent
  // until the selection changes hands (OwnerChanged; window ids are reused) or the time is up.
  void TimedOut();
  void OwnerChanged(Atom selection);

  // Every event passes here first: true when it belonged to a selection (requests for our
  // text and its chunks, answers and chunks of our read, losing a selection).
  bool Handle(const XEvent& ev);

 private:
  struct TOffer {
    bool owned = false;
    std::shared_ptr<const std::string> text;
  };
  // A text going out in chunks: the requestor deletes the property for each next one.
  struct TSend {
    Window requestor = 0;
    Atom property = 0, type = 0;
    std::shared_ptr<const std::string> data;
    size_t offset = 0;
    bool finished = false;  // the closing empty chunk is written
    uint64_t progressMs = 0;
  };
  struct TRead {
    TReadState state = TReadState::Idle;
    Atom selection = 0, property = 0, type = 0;
    size_t target = 0;  // index into the targets asked in turn
    Time time = 0;
    bool chunked = false;
    std::string data;
    uint64_t progressMs = 0;
  };

  TOffer* OfferFor(Atom selection);
  void Answer(const XSelectionRequestEvent& req);
  bool SendChunk(TSend& s);  // false once the transfer is over
  void StopWatching(Window requestor);
  void DropIdleSends();

  void Request();
  void OnReply(const XSelectionEvent& ev);
  void OnChunk();
  void Fail(bool tooLarge);
  void RetireReadWindow();
  Window ReadWindow();

  Display* FDpy;
  Window FRoot;
  uint64_t (*FNow)();
  Atom FClipboard, FTargets, FUtf8, FText, FIncr;
  std::vector<Atom> FProperties;  // read properties, taken in turn
  size_t FNextProperty = 0;
  Window FOwner = 0;              // the window that owns our selections
  Window FReader = 0;             // the window reads go into; 0 until the next read makes one
  TOffer FClipboardOffer, FPrimaryOffer;
  struct TSilentOwner {
    Atom selection = 0;
    Window owner = 0;
    uint64_t untilMs = 0;
  } FSilent;
  std::vector<TSend> FSends;
  TRead FRead;
};

}  // namespace velvora::platform::x11
