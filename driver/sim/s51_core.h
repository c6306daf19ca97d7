// The CPU core on the s51 simulator (sdcc-ucsim): s51 runs as a child process, started without a
// shell, its command console on pipes. A command whose output is needed is followed by an
// expression with a marker value, whose echo ends the output; s51 answers its console about every
// 100 ms, so writes are queued and go out with the next command that waits. Code is loaded from a
// HEX file in a private temporary folder.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

#include "sim/cpu_core.h"

// The program started; RQ36_S51 overrides it.
constexpr const char *kS51Program = "s51";
constexpr const char *kS51Variable = "RQ36_S51";
constexpr int kS51ReplyTimeoutMs = 20000;

class S51Core : public CpuCore {
  public:
    // Starts s51; nullptr (and `error`) when it cannot be started or does not answer.
    static std::unique_ptr<S51Core> Start(std::string &error);
    ~S51Core() override;

    bool LoadCode(const std::vector<uint8_t> &code) override;
    bool WriteCode(uint32_t address, const uint8_t *bytes, size_t count) override;
    bool Reset() override;
    bool Read(CpuSpace space, uint32_t address, uint8_t *out, size_t count) override;
    bool Write(CpuSpace space, uint32_t address, const uint8_t *bytes, size_t count) override;
    bool GetPc(uint16_t &pc) override;
    bool SetPc(uint16_t pc) override;
    bool SetBreakpoint(uint16_t address) override;
    bool ClearBreakpoint(uint16_t address) override;
    Stop Run(uint32_t count) override;

  private:
    S51Core(pid_t pid, int toChild, int fromChild, std::string folder)
        : pid_(pid), toChild_(toChild), fromChild_(fromChild), folder_(std::move(folder)) {}
    // Sends the queued commands and this one and returns their output (without the marker); false
    // when s51 is gone or does not answer.
    bool Command(const std::string &command, std::string &output);
    bool Exchange(const std::string &text, const std::string &marker, std::string &output);
    // Reads the console until its unread output holds the text.
    bool WaitFor(const std::string &text);
    void Queue(const std::string &command) { queued_ += command + "\n"; }

    pid_t pid_;
    int toChild_, fromChild_;
    std::string folder_; // private temporary folder of the code files
    unsigned marker_ = 0;
    std::string queued_;  // commands sent with the next command that waits
    std::string pending_; // console output read beyond the last marker
};
