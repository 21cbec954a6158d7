#pragma once
// What the engines' dialects (db/SqliteDialect.cpp, db/PgDialect.cpp) share with the
// dialect's common part (db/Dialect.cpp); not for use outside db/.
#include "db/Dialect.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace dialectparts {

// "CAST(? AS TEXT), ..." for n values (at least one, so that IN () is never written).
QString placeholders(int n);
// The text as a JSON string, quoted and escaped, after what `out` holds.
void appendJsonString(QString& out, const QString& text);

// Threads kept for the statements sent aside while the thread that sent them watches
// (Dialect::sendWatched), each handed one send at a time: a thread started for each statement cost
// more than a keyed read on the server. Each side looks a short while for the other before it
// sleeps (`kSpin`), as long as a keyed read takes: a window's reads come a few at a press, and
// two wakes a statement would cost as much again. Idle senders wait for the next send; they
// and their threads live as long as the process, so that nothing they wait on is torn down
// at its exit.
class AsideSender {
public:
    static AsideSender& take() {
        {
            const std::lock_guard<std::mutex> lock(idleMutex());
            if (!idle().empty()) {
                AsideSender* s = idle().back();
                idle().pop_back();
                return *s;
            }
        }
        auto s = std::unique_ptr<AsideSender>(new AsideSender);
        std::thread([p = s.get()] { p->run(); }).detach();  // throws where no thread can be had
        return *s.release();
    }
    void giveBack() {
        const std::lock_guard<std::mutex> lock(idleMutex());
        idle().push_back(this);
    }
    void start(const std::function<bool()>& send) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done.store(false, std::memory_order_relaxed);
            m_send.store(&send, std::memory_order_release);
        }
        m_handed.notify_one();
    }
    // Whether the send has ended by `until`.
    bool endedBy(std::chrono::steady_clock::time_point until) {
        if (lookFor([this] { return m_done.load(std::memory_order_acquire); })) return true;
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_ended.wait_until(lock, until, [this] { return m_done.load(std::memory_order_acquire); });
    }
    bool sent() const { return m_ok; }

private:
    static constexpr std::chrono::microseconds kSpin{250};
    AsideSender() = default;
    static std::mutex& idleMutex() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::vector<AsideSender*>& idle() {
        static auto* v = new std::vector<AsideSender*>;
        return *v;
    }
    template <class Found>
    static bool lookFor(Found found) {
        const auto since = std::chrono::steady_clock::now();
        while (!found()) {
            if (std::chrono::steady_clock::now() - since > kSpin) return false;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        return true;
    }
    void run() {
        for (;;) {
            const auto handed = [this] { return m_send.load(std::memory_order_acquire) != nullptr; };
            if (!lookFor(handed)) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_handed.wait(lock, handed);
            }
            const std::function<bool()>& send = *m_send.exchange(nullptr, std::memory_order_acquire);
            bool ok = false;
            try {
                ok = send();
            } catch (...) {}
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_ok = ok;
                m_done.store(true, std::memory_order_release);
            }
            m_ended.notify_one();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_handed;
    std::condition_variable m_ended;
    std::atomic<const std::function<bool()>*> m_send{nullptr};
    std::atomic<bool> m_done{false};
    bool m_ok = false;
};

// `send` run on a kept thread while this one watches: `watch` is called once the statement has
// taken `momentMs`, then about every 50 ms until it has ended (the window keeps its events, a
// stop told too); `stop` once, at watch's first false. Gives what `send` gave; *stopped tells
// whether it was stopped.
inline bool sendAside(int momentMs, const std::function<bool()>& send, const std::function<bool()>& watch,
                      const std::function<void()>& stop, bool* stopped) {
    AsideSender* taken = nullptr;
    try {
        taken = &AsideSender::take();
    } catch (const std::system_error&) {
        // No thread to be had: the statement is sent here, unwatched.
        if (stopped) *stopped = false;
        return send();
    }
    AsideSender& sender = *taken;
    sender.start(send);
    using Clock = std::chrono::steady_clock;
    bool asked = false;
    // A fault of the watch (the window's events) stops the statement and is given on once it has
    // ended: the sender runs `send` of this frame until then.
    std::exception_ptr fault;
    if (!sender.endedBy(Clock::now() + std::chrono::milliseconds(momentMs))) {
        do {
            bool going = true;
            if (!fault) {
                try {
                    going = watch();
                } catch (...) {
                    fault = std::current_exception();
                    going = false;
                }
            }
            if (!going && !asked) {
                asked = true;
                stop();
            }
        } while (!sender.endedBy(Clock::now() + std::chrono::milliseconds(50)));
    }
    const bool sent = sender.sent();
    sender.giveBack();
    if (fault) std::rethrow_exception(fault);
    if (stopped) *stopped = asked;
    return sent;
}

// The one dialect of each engine.
const Dialect& sqliteDialect();
const Dialect& pgDialect();

}  // namespace dialectparts
