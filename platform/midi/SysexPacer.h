// Brevane - paces System Exclusive data to the wire speed of DIN MIDI.
//
// An output sends a paced System Exclusive message in pieces of kChunkBytes and asks
// mayGo() before each piece: a piece may go while at most one piece is ahead of the wire,
// so that interfaces which drop bytes when flooded, and JACK ports whose buffers hold less
// than a 4104-byte bank, get every byte. Nothing here waits: the thread that sends (a
// JACK period, a sender thread, a timed call) comes back at dueAt().
//
// Threads: setRate() and restart() from any thread; the rest on the thread that sends.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>

namespace platform {

class SysexPacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kChunkBytes = 128;
    // DIN MIDI: 31250 baud, 10 bits a byte.
    static constexpr int kWireBytesPerSecond = 3125;
    static constexpr int kSlowestBytesPerSecond = 100;

    // Bytes per second (at least kSlowestBytesPerSecond).
    void setRate(int bytesPerSecond) { m_rate.store(std::max(bytesPerSecond, kSlowestBytesPerSecond)); }
    [[nodiscard]] int rate() const { return m_rate.load(); }
    // The wire is free (an output was opened): taken at the next mayGo().
    void restart() { m_restart.store(true); }

    // Whether a piece may go now.
    [[nodiscard]] bool mayGo(Clock::time_point now)
    {
        if (m_restart.exchange(false))
            m_wireFreeAt = now;
        return m_wireFreeAt <= now + wireTime(kChunkBytes);
    }
    // When the next piece may go.
    [[nodiscard]] Clock::time_point dueAt() const { return m_wireFreeAt - wireTime(kChunkBytes); }
    // A piece of this many bytes went at now.
    void count(std::size_t bytes, Clock::time_point now) { m_wireFreeAt = std::max(now, m_wireFreeAt) + wireTime(bytes); }

private:
    [[nodiscard]] std::chrono::microseconds wireTime(std::size_t bytes) const
    {
        return std::chrono::microseconds(static_cast<long long>(bytes) * 1'000'000 / m_rate.load());
    }

    std::atomic<int> m_rate{kWireBytesPerSecond};
    std::atomic<bool> m_restart{true};
    Clock::time_point m_wireFreeAt{};
};

}  // namespace platform
