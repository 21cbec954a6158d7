#pragma once
// A descriptor whose close takes long (a large file without a name: the system frees its
// blocks as its last descriptor closes) closed on a thread of its own, so that the caller does
// not wait for it; where no thread can be had, closed here.
#include <system_error>
#include <thread>
#include <unistd.h>

inline void closeAside(int fd, int (*close)(int) = ::close) {
    try {
        std::thread([fd, close] { close(fd); }).detach();
    } catch (const std::system_error&) {
        close(fd);
    }
}
