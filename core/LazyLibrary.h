#pragma once
// Functions of a shared library loaded at their first call, so that starting the program
// loads neither the library nor the libraries it needs.
#include <utility>

// The named function of the library (its file name, e.g. "libzip.so.4"); throws
// std::runtime_error when either cannot be found.
void* lazySymbol(const char* library, const char* name);

// Declares name(args...) in the current namespace: the global C function of that name,
// looked up once.
#define SV_LAZY_FUNCTION(library, name)                                                        \
    template <class... Args>                                                                   \
    auto name(Args&&... args) {                                                                \
        static const auto f = reinterpret_cast<decltype(&::name)>(lazySymbol(library, #name)); \
        return f(std::forward<Args>(args)...);                                                 \
    }
