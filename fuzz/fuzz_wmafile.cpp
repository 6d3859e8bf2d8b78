// ASF header objects from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/base/Stream.h"
#include "media/WMAfile.h"

// Feeds arbitrary bytes to TWMAfile::ReadFromStream through a read-only memory stream, ignores the
// outcome and returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velvora::platform::TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  velvora::media::TWMAfile wma;
  wma.ReadFromStream(stream);
  return 0;
}
