/*
 * Reports that no CD drive exists at any index.
 */
#include "platform/audio/CdAudio.h"

namespace velvora::platform {

std::optional<std::string> CdDriveDescription(int) { return std::nullopt; }

}  // namespace velvora::platform
