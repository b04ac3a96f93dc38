/*
 * Opens shared libraries with dlopen and finds functions across them by name; the first failure is
 * kept in `error`, and from then on each lookup gives null.
 */
#include "platform/device/LazyLibrary.h"

#include <dlfcn.h>

namespace engine {

LazyLibrary OpenLazyLibrary(const std::vector<std::string>& sonames) {
    LazyLibrary lib;
    for (const std::string& name : sonames) {
        // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the
        // open, not a later call.
        void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* why = dlerror();
            lib.error = name + ": " + (why ? why : "cannot be loaded");
            return lib;
        }
        lib.handles.push_back(h);
    }
    return lib;
}

void* LazyLibrary::Symbol(const char* name) {
    if (!Loaded()) return nullptr;
    for (void* h : handles)
        if (void* p = dlsym(h, name)) return p;
    error = std::string("no ") + name + " in the loaded libraries";
    return nullptr;
}

}  // namespace engine
