#include "apps/common/stop_signals.h"

#include <csignal>

namespace hw::app {

namespace {
// A signal handler can reach nothing but a flag of this kind: the one process-wide value here.
volatile std::sig_atomic_t gCaught = 0;

extern "C" void recordStopSignal(int signal) {
  if (gCaught == 0) gCaught = signal;
}
}  // namespace

void catchStopSignals(std::initializer_list<int> signals) {
  for (int s : signals) {
    struct sigaction action {};
    action.sa_handler = &recordStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(s, &action, nullptr);
  }
}

int caughtStopSignal() { return gCaught; }

void forgetCaughtStopSignal() { gCaught = 0; }

const char* stopSignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

}  // namespace hw::app
