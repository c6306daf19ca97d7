/*
 * Keeps one dlopen handle per object. Both ways of opening close the earlier library first, so a
 * failed open leaves the object empty.
 */
#include "dynlib.h"

#include <dlfcn.h>

namespace platform {

DynamicLibrary::~DynamicLibrary() { Close(); }

bool DynamicLibrary::Open(const std::string &path) {
    Close();
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

bool DynamicLibrary::OpenResident(const std::string &path) {
    Close();
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    return handle_ != nullptr;
}

std::string DynamicLibrary::LastError() {
    // dlerror clears its message as it returns it, so asking twice about one failure gives an
    // empty text.
    const char *text = ::dlerror();
    return text ? text : "";
}

void DynamicLibrary::Close() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void *DynamicLibrary::Symbol(const char *name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

} // namespace platform
