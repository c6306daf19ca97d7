// The driver's per-user key: a settings file under the user's configuration folder in place of the
// registry key ("Software\Calvane\Zelkor_RQ36Dll" is the file $XDG_CONFIG_HOME/Calvane/Zelkor_RQ36Dll).
#pragma once
#include <string>

constexpr const char *kDriverRegistryKey = "Software\\Calvane\\Zelkor_RQ36Dll";

class CRegistry {
  public:
    CRegistry() = default;
    ~CRegistry() { Close(); }
    CRegistry(const CRegistry &) = delete;
    CRegistry &operator=(const CRegistry &) = delete;

    // Creates the key's file (and its folders) or opens it when it exists; false on failure.
    // A second Create replaces the handle.
    bool Create(const std::string &subkey);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The file that stands for a key: "Software\" dropped, '\' turned into '/'.
    static std::string KeyFile(const std::string &subkey);

  private:
    int fd_ = -1;
};
