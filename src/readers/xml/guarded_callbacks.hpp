#pragma once
// Exceptions must not unwind through a C parser's frames (expat's, libxml2's):
// a callback's failure is kept, the parser is told to stop, and the failure is
// rethrown once the parser has returned.
#include <exception>

namespace kestrune {

// Thrown by a handler once it has read all it needs (the first sheet, say):
// the parse ends there, and whoever runs the parser takes it as the end.
struct StopParsing {};

// The user data of a C parser's callbacks: the handler they drive, the parser
// that `Stop` halts, and the first failure.
template <typename Handler, typename Parser, void (*Stop)(Parser)>
struct GuardedCallbacks {
    Handler& handler;
    Parser parser = nullptr;
    std::exception_ptr failure;

    // Calls `call` with the handler of the callbacks at `user`, unless an
    // earlier call has failed.
    template <typename Call>
    static void run(void* user, Call&& call) {
        auto* self = static_cast<GuardedCallbacks*>(user);
        if (self->failure) return;
        try {
            call(self->handler);
        } catch (...) {
            self->failure = std::current_exception();
            Stop(self->parser);
        }
    }

    void rethrow_failure() const {
        if (failure) std::rethrow_exception(failure);
    }
};

}  // namespace kestrune
