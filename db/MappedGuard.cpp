#include "db/MappedGuard.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>

namespace mappedguard {

namespace {

constexpr int kWatches = 256;

// A watched range. Set under the watches' guard, its start last; read by the fault's handler.
struct Watch {
    std::atomic<std::uintptr_t> start{0};  // 0: free
    std::atomic<std::size_t> size{0};
};
Watch g_watches[kWatches];
struct sigaction g_busBefore {};

std::mutex& guard() {
    static auto* g = new std::mutex;  // used while the process ends
    return *g;
}

// Private zeroed pages under the range; whether the touch may be made again.
bool mend(Watch& w, std::uintptr_t start) {
    const std::size_t size = w.size.load(std::memory_order_relaxed);
    return ::mmap(reinterpret_cast<void*>(start), size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                  -1, 0) != MAP_FAILED;
}

void onBusFault(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Watch& w : g_watches) {
        const std::uintptr_t start = w.start.load(std::memory_order_acquire);
        if (start == 0 || at < start || at - start >= w.size.load(std::memory_order_relaxed)) continue;
        if (mend(w, start)) return;  // the faulting access is made again on the pages now there
        break;
    }
    if (g_busBefore.sa_flags & SA_SIGINFO) {
        g_busBefore.sa_sigaction(signal, info, context);
        return;
    }
    if (g_busBefore.sa_handler != SIG_DFL && g_busBefore.sa_handler != SIG_IGN) {
        g_busBefore.sa_handler(signal);
        return;
    }
    // The action there was before: a fault comes again on return, a signal sent is sent again.
    ::sigaction(SIGBUS, &g_busBefore, nullptr);
    if (info->si_code <= 0) ::raise(signal);
}

}  // namespace

int watch(void* at, std::size_t size) {
    const std::lock_guard<std::mutex> hold(guard());
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = onBusFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &g_busBefore) == 0;
    }();
    if (!installed || !at || size == 0) return -1;
    for (int i = 0; i < kWatches; ++i) {
        Watch& w = g_watches[i];
        if (w.start.load(std::memory_order_relaxed) != 0) continue;
        w.size.store(size, std::memory_order_relaxed);
        w.start.store(reinterpret_cast<std::uintptr_t>(at), std::memory_order_release);
        return i;
    }
    return -1;
}

void unwatch(int watch) {
    if (watch < 0 || watch >= kWatches) return;
    const std::lock_guard<std::mutex> hold(guard());
    g_watches[watch].start.store(0, std::memory_order_release);
}

}  // namespace mappedguard
