// Loading a shared library by path and looking up its exported entry points.
#pragma once
#include <string>

namespace platform {

class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary &) = delete;
    DynamicLibrary &operator=(const DynamicLibrary &) = delete;

    // Loads the library; false when it does not exist or cannot be loaded.
    bool Open(const std::string &path);
    // Loads the library for the rest of the process: Close only drops the handle. For libraries
    // that start a framework which must outlive its callers (a window system's application).
    bool OpenResident(const std::string &path);
    // The loader's text for the last failure of Open or OpenResident.
    static std::string LastError();
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // Address of an exported symbol, or null.
    void *Symbol(const char *name) const;
    // The handle the system gave the loaded library.
    void *Handle() const { return handle_; }

  private:
    void *handle_ = nullptr;
};

} // namespace platform
