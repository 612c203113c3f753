#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "emulators/loader/loader_model.h"

namespace emu {

// The loader behind the master side of a pseudo-terminal; the program under test opens
// DevicePath(). Answers are paced at the line's byte time and can be lost or garbled on demand.
class LoaderLine {
public:
    // 28800 bit/s with one start, eight data and two stop bits.
    static constexpr std::chrono::microseconds kLineByteTime{382};

    explicit LoaderLine(LoaderIdentity identity = {},
                        std::chrono::microseconds byteTime = kLineByteTime);
    ~LoaderLine();
    LoaderLine(const LoaderLine&) = delete;
    LoaderLine& operator=(const LoaderLine&) = delete;

    const std::string& DevicePath() const { return devicePath_; }

    void SwitchOn();
    void SwitchOff();
    // Switched on but answering nothing, as a cut cable looks.
    void SetSilent(bool silent);
    void LoseAnswers(int count);
    void GarbleAnswers(int count);
    void SetWriteProtected(bool writeProtected);
    void SetIdentity(const LoaderIdentity& identity);
    LoaderIdentity Identity() const;
    std::uint8_t Cell(std::uint16_t address) const;
    void SetCell(std::uint16_t address, std::uint8_t value);
    std::optional<bool> LastChecksumGood() const;
    std::uint64_t BytesReceived() const;

private:
    void Serve();
    std::optional<std::uint8_t> AnswerWithFaults(std::uint8_t received);

    int master_ = -1;
    // Held open so the line never hangs up between two programs opening it.
    int slave_ = -1;
    int wake_ = -1;
    std::string devicePath_;
    std::chrono::microseconds byteTime_;

    mutable std::mutex mutex_;
    LoaderModel model_;
    bool silent_ = false;
    int toLose_ = 0;
    int toGarble_ = 0;
    std::uint64_t received_ = 0;

    std::thread server_;
};

}  // namespace emu
