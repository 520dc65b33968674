// platform/cpu_count, platform/stop_requests and platform/positional_write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cpu_count.hpp"
#include "platform/positional_write.hpp"
#include "platform/stop_requests.hpp"
#include "temp_folder.hpp"

namespace kestrune::platform {
namespace {

TEST(UsableCores, FollowsTheAffinityMask) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usable_cores(), static_cast<std::size_t>(CPU_COUNT(&all)));
    // The mask is narrowed in a child so that the test program keeps its cores for later tests.
    // usable_cores has already run in the parent, so a count remembered from that call would give
    // the child a wrong answer wherever the parent has several cores.
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(2);
        _exit(usable_cores() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

int cleanups = 0;
void count_cleanup() { ++cleanups; }

// In a child: the handler runs the cleanup, then the signal ends the
// program as it would have.
TEST(StopRequests, CleanupRunsThenTheSignalEndsTheProgram) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // The lambda has no captures, so it reaches the descriptor through a static.
            static int out;
            out = fds[1];
            on_stop_request([] { [[maybe_unused]] auto n = ::write(out, "c", 1); });
            ::raise(sig);
            // Reached only when the signal did not end the child; the WIFSIGNALED check then
            // fails.
            _exit(0);
        }
        // With the parent's write end closed, a child that dies without running the cleanup makes
        // read return 0 instead of blocking for good.
        close(fds[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1) << sig;
        close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    }
}

TEST(StopRequests, AnIgnoredSignalStaysIgnored) {
    const pid_t child = fork();
    if (child == 0) {
        // Has to come before on_stop_request, which is to find the signal already ignored.
        std::signal(SIGHUP, SIG_IGN);
        on_stop_request(&count_cleanup);
        ::raise(SIGHUP);
        _exit(cleanups == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(StopRequests, KindsAreInterruptTerminateAndHangUp) {
    // With the Linux numbers 2, 15 and 1 this is 4 + 32768 + 2 = 32774.
    EXPECT_EQ(stop_request_kinds(), (1u << SIGINT) | (1u << SIGTERM) | (1u << SIGHUP));
}

TEST(PositionalWrite, WritesAtTheOffsetAndKeepsThePosition) {
    testing::TempFolder folder;
    const std::string name = folder.file("zip");
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "0123456789", 10), 10);
    // Two bytes at offset 3 replace "34", while the descriptor's position stays at 10, which is
    // where "xy" lands.
    EXPECT_EQ(write_at(fd, "AB", 2, 3), 2);
    ASSERT_EQ(::write(fd, "xy", 2), 2);  // still at the end
    ::close(fd);
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "012AB56789xy");
    EXPECT_EQ(write_at(-1, "A", 1, 0), -1);
}

}  // namespace
}  // namespace kestrune::platform
