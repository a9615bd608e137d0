// Stop signals for the programs' frame loops: a handler that only records which signal came, so
// the loop ends at the end of the current frame and the program leaves through its usual path
// (summary printed, services detached, records written whole).
#pragma once

#include <initializer_list>

namespace hw::app {

/// Installs the recording handler for each of `signals` (SIGINT, SIGTERM, SIGHUP, ...). A signal
/// that comes again while the first is still being handled is recorded once; the first one counts.
void catchStopSignals(std::initializer_list<int> signals);

/// The first stop signal caught since catchStopSignals, or 0 when none came.
int caughtStopSignal();

/// The name of a stop signal for a log line ("SIGTERM"); "a signal" for any other.
const char* stopSignalName(int signal);

/// Forgets a caught signal (tests).
void forgetCaughtStopSignal();

}  // namespace hw::app
