#include "InterruptRequest.h"

#include <csignal>

namespace {

// A signal handler can reach nothing but a flag of this type, so it is global.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void noteInterrupt(int)
{
    interrupted = 1;
}

} // namespace

void InterruptRequest::install()
{
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    // The handler goes after the first signal, so that a second one ends the program.
    action.sa_flags = int(SA_RESETHAND);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequest::requested()
{
    return interrupted != 0;
}
