// DebugMeshDrawer: an empty class.
#pragma once

namespace hw {

class DebugMeshDrawer {};

}  // namespace hw
