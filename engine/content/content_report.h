// The content report lives with the content reader in engine/core (every module reads content).
#pragma once

#include "engine/core/content_report.h"
