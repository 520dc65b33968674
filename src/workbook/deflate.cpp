#include "workbook/deflate.hpp"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/worker_threads.hpp"

namespace kestrune::workbook_detail {

namespace {

// ISA-L's level 2: five times zlib's speed at level 1 with 10% smaller
// output on our sheets, and as fast as ISA-L's level 1 (bench/RESULTS.md).
constexpr int LEVEL = 2;
constexpr std::size_t LEVEL_BUFFER = ISAL_DEF_LVL2_DEFAULT;

// A chunk's outcome, waiting for its turn in the stream.
struct Result {
    bool done = false;
    std::string deflated;
    std::uint32_t crc = 0;
    std::size_t size = 0;
    std::exception_ptr failure;
};

}  // namespace

std::uint32_t crc32_of(std::string_view data, std::uint32_t crc) {
    return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

std::string deflate_chunk(std::string_view input, bool last) {
    // Each thread keeps its buffers from chunk to chunk: fresh ones of this
    // size would be new pages, cleared by the kernel, every time.
    thread_local std::vector<std::uint8_t> level_buffer(LEVEL_BUFFER);
    thread_local std::vector<std::uint8_t> out;
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = LEVEL;
    stream.level_buf = level_buffer.data();
    stream.level_buf_size = static_cast<std::uint32_t>(level_buffer.size());
    stream.flush = SYNC_FLUSH;

    // ISA-L counts in 32 bits: a chunk as long as a whole sheet row can be
    // (one of 16,384 long cells) is fed in slices, each ended by a sync flush.
    constexpr std::size_t SLICE = std::size_t{1} << 30;
    std::size_t used = 0;
    std::string_view rest = input;
    do {
        const std::string_view slice = rest.substr(0, SLICE);
        rest.remove_prefix(slice.size());
        const bool end = last && rest.empty();
        stream.end_of_stream = end ? 1 : 0;
        stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(slice.data()));
        stream.avail_in = static_cast<std::uint32_t>(slice.size());
        // Stored blocks bound the worst case: a few bytes per 64 KiB, plus the end.
        out.resize(std::max(out.size(), used + slice.size() + slice.size() / 64 + 1024));
        for (;;) {
            stream.next_out = out.data() + used;
            stream.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(
                out.size() - used, std::numeric_limits<std::uint32_t>::max()));
            const std::uint32_t room = stream.avail_out;
            if (isal_deflate(&stream) != COMP_OK) throw std::logic_error("deflate failed");
            used += room - stream.avail_out;
            if (stream.avail_in == 0 &&
                stream.internal_state.state == (end ? ZSTATE_END : ZSTATE_NEW_HDR))
                break;
            if (stream.avail_out == 0) out.resize(out.size() * 2);
        }
    } while (!rest.empty());
    return std::string(reinterpret_cast<const char*>(out.data()), used);
}

namespace {

bool is_out_of_memory(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

Deflated deflate_chunks(std::size_t count, const ChunkWriter& write, std::size_t threads,
                        const std::function<void(std::string_view)>& sink) {
    assert(count >= 1);
    threads = std::clamp<std::size_t>(threads, 1, count);
    // Chunks claimed but not yet handed to the sink: enough to keep every
    // thread busy while the sink waits for the oldest.
    const std::size_t window = 2 * threads;
    std::vector<Result> results(window);
    std::mutex mutex;
    std::condition_variable claimable, finished;
    std::size_t next = 0, delivered = 0;
    bool stopping = false;

    auto make = [&](std::size_t index, std::string& text) {
        Result result;
        try {
            text.clear();
            write(index, text);
            result.crc = crc32_of(text);
            result.size = text.size();
            result.deflated = deflate_chunk(text, index + 1 == count);
        } catch (...) {
            result.failure = std::current_exception();
        }
        result.done = true;
        return result;
    };
    auto work = [&] {
        std::string text;
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex);
                claimable.wait(
                    lock, [&] { return stopping || next == count || next < delivered + window; });
                if (stopping || next == count) return;
                index = next++;
            }
            Result result = make(index, text);
            {
                std::lock_guard lock(mutex);
                results[index % window] = std::move(result);
            }
            finished.notify_one();
        }
    };

    // Stops and joins the threads however this function is left.
    struct Crew {
        std::vector<std::thread> threads;
        std::mutex& mutex;
        std::condition_variable& claimable;
        bool& stopping;
        void stop() {
            {
                std::lock_guard lock(mutex);
                stopping = true;
            }
            claimable.notify_all();
            for (std::thread& t : threads) t.join();
            threads.clear();
        }
        ~Crew() { stop(); }
    } crew{{}, mutex, claimable, stopping};
    // When the system starts no thread at all, this one does the work.
    bool alone = platform::start_threads(crew.threads, threads, work) == 0;

    Deflated total{0, 0};
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        Result result;
        if (alone) {
            result = make(index, text);
        } else {
            {
                std::unique_lock lock(mutex);
                Result& slot = results[index % window];
                finished.wait(lock, [&] { return slot.done; });
                result = std::move(slot);
                slot = Result{};
                ++delivered;
            }
            claimable.notify_all();
        }
        if (result.failure && !alone && is_out_of_memory(result.failure)) {
            // The other threads' stacks and chunks may be what memory lacks:
            // this thread goes on alone, from this chunk.
            crew.stop();
            alone = true;
            result = make(index, text);
        }
        if (result.failure) std::rethrow_exception(result.failure);
        total.crc = static_cast<std::uint32_t>(
            crc32_combine(total.crc, result.crc, static_cast<z_off_t>(result.size)));
        total.size += result.size;
        sink(result.deflated);
    }
    return total;
}

}  // namespace kestrune::workbook_detail
