// EnumFlagsAttribute: marks an enumeration field to be edited as a set of flags (editor only).
#pragma once

namespace hw {

struct EnumFlagsAttribute {};

}  // namespace hw
