// Brevane - what one JACK period puts into an output port's buffer, piece by piece as the
// port's queue hands them over (the write of OutputLane::serve).
//
// A short message goes whole, at the frame the period's last event stands at (0 at
// first). A System Exclusive message begun in the period stands after whatever another
// port sends in it: its first piece goes at the period's last frame, and the rest of the
// period's events with it. System Exclusive data that may be cut goes in events of at
// most a paced piece (SysexPacer::kChunkBytes), since a JACK 1 client that merges a port's
// events with another's can fail on an event that fills a whole buffer, and takes at most
// half of the period's buffer (with the short messages before it), so that an instrument's
// port that merges this port's events with another's has room for both; a piece larger
// than the room left goes cut to the room only as the period's first event. What does not
// fit waits for the next period.
//
// Buffer is the port's buffer for the period: maxEventSize() is the largest event it
// takes now, reserve(frame, bytes) the place for an event's bytes, nullptr when refused.
// Never locks or allocates.
#pragma once

#include "platform/midi/OutputLane.h"
#include "platform/midi/SysexPacer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace platform {

template <class Buffer>
class JackPeriodWriter {
public:
    // frames: the period's length; bufferBytes: the size of a MIDI port's buffer (0 when
    // the server does not tell).
    JackPeriodWriter(Buffer& buffer, std::uint32_t frames, std::size_t bufferBytes)
        : m_buffer(buffer),
          m_frames(frames),
          m_sysexBudget(std::max(bufferBytes / 2, SysexPacer::kChunkBytes))
    {
    }

    OutputLane::Piece operator()(std::span<const std::uint8_t> bytes, bool sysexStart, bool mayCut)
    {
        OutputLane::Piece piece;
        if (sysexStart && m_frames > 0)
            m_frame = std::max(m_frame, m_frames - 1);
        std::size_t n = bytes.size();
        if (mayCut) {
            if (m_written >= m_sysexBudget)
                return piece;
            n = std::min({n, SysexPacer::kChunkBytes, m_sysexBudget - m_written});
        }
        const std::size_t room = m_buffer.maxEventSize();
        if (n > room) {
            if (!mayCut || m_any || room == 0)
                return piece;
            n = room;
        }
        std::uint8_t* out = m_buffer.reserve(m_frame, n);
        if (out == nullptr)
            return piece;
        std::memcpy(out, bytes.data(), n);
        m_any = true;
        m_written += n;
        piece.taken = n;
        return piece;
    }

private:
    Buffer& m_buffer;
    std::uint32_t m_frames;
    std::size_t m_sysexBudget;
    std::uint32_t m_frame = 0;
    bool m_any = false;
    std::size_t m_written = 0;
};

}  // namespace platform
