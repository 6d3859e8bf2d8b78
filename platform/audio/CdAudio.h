#pragma once
// CD audio: there are no drives to offer.

#include <optional>
#include <string>

namespace velvora::platform {

// Description of drive `index` (0-based), none when there is no such drive.
std::optional<std::string> CdDriveDescription(int index);

}  // namespace velvora::platform
