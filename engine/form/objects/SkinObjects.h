#pragma once
// Every kind of skin object a skinned form builds, and the order of its caption buttons.

#include <memory>
#include <vector>

#include "engine/form/objects/ActiveSkinObject.h"
#include "engine/form/objects/AnimateObject.h"
#include "engine/form/objects/ButtonObject.h"
#include "engine/form/objects/CaptionObject.h"
#include "engine/form/objects/FrameObjects.h"
#include "engine/form/objects/LabelObjects.h"
#include "engine/form/objects/ValueObjects.h"

namespace velvora::engine {

// The caption buttons that show, in their fixed order from the right: close, maximize,
// minimize, roll-up, to tray (the first of each in the object list).
std::vector<TspActiveSkinObject*> OrderedCaptionButtons(
    const std::vector<std::unique_ptr<TspActiveSkinObject>>& objects);

}  // namespace velvora::engine
