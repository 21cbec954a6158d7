#include "core/LazyLibrary.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

void* lazySymbol(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
    void* f = handle ? dlsym(handle, name) : nullptr;
    if (!f) {
        const char* why = dlerror();
        throw std::runtime_error(std::string(library) + ": " + (why ? why : name));
    }
    return f;
}
