#include "db/MappedGuard.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mappedguard {

namespace {

constexpr int kWatches = 256;

// A watched range. Set under the watches' guard, its start last; read by the fault's handler.
struct Watch {
    std::atomic<std::uintptr_t> start{0};  // 0: free
    std::atomic<std::size_t> size{0};
    std::atomic<int> fd{-1};  // the file's descriptor; -1: none
    std::atomic<off_t> offset{0};
    std::atomic<dev_t> device{0};
    std::atomic<ino_t> inode{0};
};
Watch g_watches[kWatches];
struct sigaction g_busBefore {};

std::mutex& guard() {
    static auto* g = new std::mutex;  // used while the process ends
    return *g;
}

// Pages that hold under the range: the file given its length back, where the watch knows it
// (a plain system call or two), however often it is cut; else private zeroed ones. Whether the
// touch may be made again. A range of a known file never goes private: this process would then
// work on pages the others no longer see (an index of the log its writers no longer share).
bool mend(Watch& w, std::uintptr_t start) {
    const std::size_t size = w.size.load(std::memory_order_relaxed);
    const int fd = w.fd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        struct stat st {};
        const off_t end = w.offset.load(std::memory_order_relaxed) + off_t(size);
        // The descriptor may be another file's by now (the watch ended meanwhile): its file only.
        return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == w.device.load(std::memory_order_relaxed) &&
               st.st_ino == w.inode.load(std::memory_order_relaxed) && (st.st_size >= end || ::ftruncate(fd, end) == 0);
    }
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

int watch(void* at, std::size_t size, int fd, off_t offset) {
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
        struct stat st {};
        const bool file = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        w.size.store(size, std::memory_order_relaxed);
        w.fd.store(file ? fd : -1, std::memory_order_relaxed);
        w.offset.store(offset, std::memory_order_relaxed);
        w.device.store(st.st_dev, std::memory_order_relaxed);
        w.inode.store(st.st_ino, std::memory_order_relaxed);
        w.start.store(reinterpret_cast<std::uintptr_t>(at), std::memory_order_release);
        return i;
    }
    return -1;
}

void unwatch(int watch) {
    if (watch < 0 || watch >= kWatches) return;
    const std::lock_guard<std::mutex> hold(guard());
    Watch& w = g_watches[watch];
    w.start.store(0, std::memory_order_release);
    w.fd.store(-1, std::memory_order_relaxed);
}

}  // namespace mappedguard
