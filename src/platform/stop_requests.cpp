#include "platform/stop_requests.hpp"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace kestrune::platform {

namespace {
std::atomic<void (*)()> cleanup_hook{nullptr};
}  // namespace

#ifdef _WIN32

namespace {
constexpr DWORD EVENTS[] = {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT,
                            CTRL_SHUTDOWN_EVENT};

BOOL WINAPI on_console_event(DWORD event) {
    for (DWORD known : EVENTS) {
        if (event != known) continue;
        if (auto cleanup = cleanup_hook.load()) cleanup();
        // What the default handler would do, without leaving the
        // temporary files behind.
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
    return FALSE;
}
}  // namespace

void on_stop_request(void (*cleanup)()) {
    cleanup_hook = cleanup;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

unsigned stop_request_kinds() {
    unsigned kinds = 0;
    for (DWORD event : EVENTS) kinds |= 1u << event;
    return kinds;
}

#else

namespace {
constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void stop_after_cleanup(int sig) {
    if (auto cleanup = cleanup_hook.load()) cleanup();
    ::raise(sig);  // the default action again (SA_RESETHAND), delivered on return
}
}  // namespace

void on_stop_request(void (*cleanup)()) {
    cleanup_hook = cleanup;
    for (int sig : SIGNALS) {
        struct sigaction old {};
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = stop_after_cleanup;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &action, nullptr);
    }
}

unsigned stop_request_kinds() {
    unsigned kinds = 0;
    for (int sig : SIGNALS) kinds |= 1u << sig;
    return kinds;
}

#endif

}  // namespace kestrune::platform
