// The resources embedded in the touch-key tool's programs.
#pragma once
#include "core/update_check.h"

namespace touchtool {

// The embedded resources: the updater kit.
ResourceList ProgramResources();

} // namespace touchtool
