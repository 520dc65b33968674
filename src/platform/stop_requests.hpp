#pragma once
// Being told to stop from outside: Ctrl+C, a hang-up, `kill`, or on Windows
// the console's control events (Ctrl+C, Ctrl+Break, the console window
// closed, logoff, shutdown).
namespace kestrune::platform {

// Calls `cleanup` when the program is told to stop, then lets the request
// end the program as it would have without it. On POSIX a handler for
// SIGINT, SIGTERM and SIGHUP (one that its starter ignored, as nohup does,
// stays ignored): `cleanup` runs in the signal handler, so it may only do
// what a handler may (unlink(), atomics). On Windows a console control
// handler: `cleanup` runs on the thread Windows starts for the event, then
// the process ends with the status Ctrl+C gives (STATUS_CONTROL_C_EXIT).
void on_stop_request(void (*cleanup)());

// Which requests the handler answers: the POSIX signal numbers, or the
// Windows console control events (CTRL_C_EVENT …), each 0 … 31.
unsigned stop_request_kinds();

}  // namespace kestrune::platform
