#include "readers/xml/xml_fragments.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <new>
#include <mutex>
#include <thread>
#include <vector>

#include "readers/xml/expat_parser.hpp"
#include "readers/xml/guarded_callbacks.hpp"
#include "platform/cpu_count.hpp"
#include "platform/worker_threads.hpp"
#include "text/byte_order_mark.hpp"

namespace kestrune {
namespace {

// Whether "<!" or "<?" (a comment, CDATA, a declaration or a processing
// instruction) starts in `s` at or after `from`. '<' is every few bytes of
// XML, so the search runs over the rare '!' and '?' instead.
bool has_special_markup(std::string_view s, std::size_t from) {
    for (const char mark : {'!', '?'}) {
        for (std::size_t at = s.find(mark, from + 1); at != std::string_view::npos;
             at = s.find(mark, at + 1)) {
            if (s[at - 1] == '<') return true;
        }
    }
    return false;
}

bool is_name_end(char c) {
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Position of the first tag "<name" or "<prefix:name" (closing when `closing`)
// at or after `from`, or npos.
std::size_t find_tag(std::string_view s, std::string_view name, bool closing, std::size_t from) {
    for (std::size_t at = s.find(name, from); at != std::string_view::npos;
         at = s.find(name, at + 1)) {
        if (at + name.size() >= s.size() || !is_name_end(s[at + name.size()])) continue;
        std::size_t open = at;
        if (open > 0 && s[open - 1] == ':') {
            open = s.rfind('<', open - 1);
            if (open == std::string_view::npos) continue;
            // Only a prefix of name characters may stand between '<' and ':'.
            std::string_view prefix = s.substr(open + 1, at - 1 - open);
            if (closing) {
                if (!prefix.starts_with('/')) continue;
                prefix.remove_prefix(1);
            }
            if (prefix.empty() || prefix.find_first_of("<>/ \t\r\n\"'=") != std::string_view::npos)
                continue;
            return open;
        }
        if (closing ? (at >= 2 && s[at - 1] == '/' && s[at - 2] == '<')
                    : (at >= 1 && s[at - 1] == '<'))
            return at - (closing ? 2 : 1);
    }
    return std::string_view::npos;
}

// Position just after the last "</unit>" or empty "<unit/>" in `s` that
// ends at or after `from`, or npos.
std::size_t after_last_end_tag(std::string_view s, std::string_view unit, std::size_t from) {
    std::size_t end = s.size();
    while (end > from) {
        // Only the bytes after `from` are searched: a long stretch without a
        // '>' (an element of many attributes) is gone through once, not once
        // per chunk.
        const std::size_t found = s.substr(from, end - from).rfind('>');
        if (found == std::string_view::npos) return std::string_view::npos;
        const std::size_t gt = from + found;
        const std::size_t lt = s.rfind('<', gt);
        if (lt == std::string_view::npos) return std::string_view::npos;
        std::string_view tag = s.substr(lt, gt - lt);  // "</x:row" or "<c r=..."
        const bool closing = tag.starts_with("</");
        if (closing || tag.ends_with('/')) {
            std::string_view name = tag.substr(closing ? 2 : 1);
            name = name.substr(0, name.find_first_of(" \t\r\n/"));
            if (local_part(std::string(name).c_str()) == unit) return gt + 1;
        }
        end = lt;
    }
    return std::string_view::npos;
}

// Small enough that the fragments in flight cost little memory, big enough
// that starting a parser per fragment costs nothing.
constexpr std::size_t FRAGMENT_BYTES = std::size_t{1} << 20;

// A part that offers no cut within this many bytes is parsed whole, which
// streams in bounded memory.
constexpr std::size_t MAX_PENDING_BYTES = std::size_t{64} << 20;

struct Abandon {};  // cutting cannot be trusted; parse the part whole

// More parsers than this only wait for the one thread that merges.
constexpr std::size_t MAX_WORKERS = 4;

// Parses fragments on worker threads and hands their handlers back on the
// calling thread in document order, as soon as each is done, so finished
// fragments are merged and freed early.
class FragmentPool {
  public:
    using Consume = std::function<void(XmlHandler&)>;

    FragmentPool(const std::function<std::unique_ptr<XmlHandler>()>& make_handler,
                 const Consume& consume)
        : make_handler_(make_handler), consume_(consume) {
        platform::start_threads(
            threads_, std::min<std::size_t>(platform::usable_cores(), MAX_WORKERS),
            [this] { work(); });
    }
    ~FragmentPool() { stop_workers(); }

    // None when the system could start no thread: the part is then parsed
    // whole, on the calling thread.
    bool has_workers() const { return !threads_.empty(); }

    void submit(std::string fragment) {
        std::unique_lock lock(mutex_);
        // Bounded, so a big sheet never sits in memory all at once.
        changed_.wait(lock, [&] {
            hand_back(lock);
            return submitted_ - consumed_ < 2 * threads_.size();
        });
        queue_.push_back({submitted_++, std::move(fragment)});
        changed_.notify_all();
    }

    // An empty buffer for the next fragment, reusing one a worker is done
    // with: fresh megabytes would each cost page faults.
    std::string take_buffer() {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) {
            std::string fresh;
            fresh.reserve(FRAGMENT_BYTES + (FRAGMENT_BYTES >> 2));
            return fresh;
        }
        std::string buffer = std::move(spare_.back());
        spare_.pop_back();
        buffer.clear();
        return buffer;
    }

    // Waits for every fragment and hands back the rest; rethrows the first
    // failure in document order.
    void finish() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            hand_back(lock);
            return consumed_ == submitted_;
        });
    }

  private:
    struct Job {
        std::size_t index;
        std::string text;
    };
    struct Done {
        std::unique_ptr<XmlHandler> handler;
        std::exception_ptr failure;
    };

    // Consumes the finished fragments that are next in order; the lock is
    // released while the caller's merge runs.
    void hand_back(std::unique_lock<std::mutex>& lock) {
        for (auto it = done_.find(consumed_); it != done_.end(); it = done_.find(consumed_)) {
            Done done = std::move(it->second);
            done_.erase(it);
            if (done.failure) {
                stop_ = true;
                std::rethrow_exception(done.failure);
            }
            lock.unlock();
            consume_(*done.handler);
            done.handler.reset();
            lock.lock();
            ++consumed_;
        }
    }

    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
                if (queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            Done done;
            if (!stop_) {
                try {
                    done.handler = make_handler_();
                    if (!done.handler->scan_plain(job.text, "f")) {
                        // What the scanner does not know, expat reads afresh.
                        done.handler = make_handler_();
                        ExpatParser parser(*done.handler, "UTF-8");
                        if (!parser.feed("<f>", false) || !parser.feed(job.text, false) ||
                            !parser.feed("</f>", true))
                            throw Abandon{};
                    }
                } catch (...) {
                    done.failure = std::current_exception();
                }
            } else {
                done.failure = std::make_exception_ptr(Abandon{});
            }
            std::lock_guard lock(mutex_);
            spare_.push_back(std::move(job.text));
            done_.emplace(job.index, std::move(done));
            changed_.notify_all();
        }
    }

    void stop_workers() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            stop_ = true;
        }
        changed_.notify_all();
        for (auto& t : threads_) t.join();
    }

    const std::function<std::unique_ptr<XmlHandler>()>& make_handler_;
    const Consume& consume_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::map<std::size_t, Done> done_;
    std::vector<std::string> spare_;
    std::size_t submitted_ = 0;
    std::size_t consumed_ = 0;
    bool closing_ = false;
    std::atomic<bool> stop_ = false;
};

}  // namespace

bool parse_xml_fragments(ZipArchive& archive, const std::string& name, XmlSplit split,
                         const std::function<std::unique_ptr<XmlHandler>()>& make_handler,
                         const std::function<void(XmlHandler&)>& consume) {
    enum class Stage { head, body, empty } stage = Stage::head;
    FragmentPool pool(make_handler, consume);
    if (!pool.has_workers()) return false;
    std::string pending = pool.take_buffer();
    std::size_t searched = 0;  // how much of `pending` holds no end of a unit
    try {
        archive.stream_entry(name, [&](const char* data, std::size_t size) {
            if (stage == Stage::empty) return;
            // A mark may straddle two chunks, so each check starts one byte back.
            std::size_t scan_from = pending.empty() ? 0 : pending.size() - 1;
            pending.append(data, size);
            if (stage == Stage::head && scan_from == 0) {
                if (pending.starts_with(text::UTF8_BOM)) pending.erase(0, text::UTF8_BOM.size());
                scan_from = 1;  // the XML declaration may open the part
            }
            if (pending.size() > MAX_PENDING_BYTES) throw Abandon{};
            std::string_view text(pending);
            // Markup that may hide tags, and text that is not UTF-8.
            if (has_special_markup(text, scan_from) ||
                text.find('\0', scan_from) != std::string_view::npos || text::has_utf16_bom(text))
                throw Abandon{};
            if (stage == Stage::head) {
                const std::size_t open = find_tag(text, split.container, false, 0);
                if (open == std::string_view::npos) return;
                const std::size_t gt = text.find('>', open);
                if (gt == std::string_view::npos) return;
                if (text[gt - 1] == '/') {
                    stage = Stage::empty;
                    return;
                }
                pending.erase(0, gt + 1);
                stage = Stage::body;
                text = pending;
            }
            if (pending.size() >= FRAGMENT_BYTES) {
                // Bytes already searched hold no end of a unit: searching
                // them again for every chunk would take time without end.
                const std::size_t cut = after_last_end_tag(text, split.unit, searched);
                searched = text.size();
                if (cut == std::string_view::npos) return;
                searched = 0;
                std::string next = pool.take_buffer();
                next.append(pending, cut);
                pending.resize(cut);
                pool.submit(std::move(pending));
                pending = std::move(next);
            }
        });
        // The container's end tag is in the last piece, before whatever
        // follows it (merged cells, page setup, ...).
        if (stage == Stage::head) return false;
        if (stage == Stage::body) {
            const std::size_t close = find_tag(pending, split.container, true, 0);
            if (close == std::string_view::npos) return false;
            pending.resize(close);
            // What follows the last cut may hold no element at all.
            if (pending.find('<') != std::string::npos) pool.submit(std::move(pending));
        }
        pool.finish();
        return true;
    } catch (const Abandon&) {
    } catch (const FragmentNeedsContext&) {
    } catch (const StopParsing&) {
        // Only the whole part can tell where reading may stop.
    } catch (const std::bad_alloc&) {
        // The parsers' threads and fragments may be what memory lacks: the
        // part is parsed whole, on this thread, once they are gone.
    }
    return false;
}

void parse_xml_part(
    ZipArchive& archive, const std::string& name, XmlSplit split,
    const std::function<std::unique_ptr<XmlHandler>(bool in_fragment)>& make_handler,
    const std::function<void(XmlHandler&)>& consume, const std::function<void()>& restart) {
    if (parse_xml_fragments(
            archive, name, split, [&] { return make_handler(true); }, consume))
        return;
    restart();
    const std::unique_ptr<XmlHandler> whole = make_handler(false);
    parse_xml_entry(archive, name, *whole);
    consume(*whole);
}

}  // namespace kestrune
