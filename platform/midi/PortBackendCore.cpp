// Brevane - what the two backends on a real MIDI system share.
#include "platform/midi/PortBackendCore.h"

#include <algorithm>

namespace platform {
namespace {

// MIDI real-time status bytes; deliver() drops them.
constexpr std::uint8_t kTimingClock = 0xF8;
constexpr std::uint8_t kActiveSensing = 0xFE;

}  // namespace

// Example: "Synth", "Synth", "Synth" become "Synth", "Synth (2)", "Synth (3)". The third finds
// "Synth" and "Synth (2)" already in out, which makes same 2.
std::vector<std::string> distinctDeviceNames(std::vector<std::string> names)
{
    std::vector<std::string> out;
    out.reserve(names.size());
    for (std::string& name : names) {
        if (!name.empty()) {
            const auto same = std::count_if(out.begin(), out.end(), [&](const std::string& n) {
                // rfind at position 0 is a prefix test, so names already given a suffix also count
                // as the same name.
                return n == name || n.rfind(name + " (", 0) == 0;
            });
            if (same > 0)
                name += " (" + std::to_string(same + 1) + ")";
        }
        out.push_back(std::move(name));
    }
    return out;
}

std::optional<MidiDeviceCaps> PortBackendCore::inputCaps(int id) const
{
    // An id in range whose name is empty, because its query failed, reports no caps.
    if (id < 0 || id >= inputCount() || inputNames[static_cast<std::size_t>(id)].empty())
        return std::nullopt;
    return MidiDeviceCaps{inputNames[static_cast<std::size_t>(id)], 0};
}

std::optional<MidiDeviceCaps> PortBackendCore::outputCaps(int id, bool systemThere, const MidiMapperPort& mapper) const
{
    // kMidiMapperId is checked before the range, so it need not be an index into outputNames.
    if (id == kMidiMapperId)
        return systemThere ? std::optional(MidiDeviceCaps{mapper.name(), kModMapper}) : std::nullopt;
    if (id < 0 || id >= outputCount() || outputNames[static_cast<std::size_t>(id)].empty())
        return std::nullopt;
    return MidiDeviceCaps{outputNames[static_cast<std::size_t>(id)], 0};
}

std::optional<MidiResult> PortBackendCore::beginOpenInput(int id)
{
    // Checks run in this order: Allocated, then BadDeviceId, then NoDriver.
    if (inputOpen)
        return MidiResult::Allocated;
    if (id < 0 || id >= inputCount())
        return MidiResult::BadDeviceId;
    if (!ensureClients())
        return MidiResult::NoDriver;
    return std::nullopt;
}

std::optional<MidiResult> PortBackendCore::beginOpenVirtual(bool output)
{
    if (output ? outputOpen : inputOpen)
        return MidiResult::Allocated;
    if (!ensureClients())
        return MidiResult::NoDriver;
    return std::nullopt;
}

std::optional<MidiResult> PortBackendCore::beginOpenOutput(int id, MidiMapperPort& mapper)
{
    if (outputOpen)
        return MidiResult::Allocated;
    // The Mapper path decides the open itself and returns NoError rather than nullopt. A failed
    // claim leaves the Mapper's port open.
    if (id == kMidiMapperId) {
        // Held by the MIDI file player: not for the program's output meanwhile.
        const MidiResult r = mapper.open();
        if (r != MidiResult::NoError)
            return r;
        if (!mapper.claim(MapperHolder::ProgramOutput))
            return MidiResult::Allocated;
        outputOpen = true;
        outputOnMapper = true;
        return MidiResult::NoError;
    }
    if (id < 0 || id >= outputCount())
        return MidiResult::BadDeviceId;
    if (!ensureClients())
        return MidiResult::NoDriver;
    return std::nullopt;
}

bool PortBackendCore::endOutput(MidiMapperPort& mapper)
{
    if (!outputOpen)
        return false;
    outputOpen = false;
    if (outputOnMapper) {
        // The Mapper's port stays open for the run; only the hold ends.
        outputOnMapper = false;
        mapper.release(MapperHolder::ProgramOutput);
        return false;
    }
    return true;
}

void PortBackendCore::attachReceiver(MidiEventReceiver& r)
{
    std::lock_guard lock(inputMutex);
    receiver = &r;
    // Clearing started means nothing is delivered until startInput(); the parser reset happens
    // under inputMutex.
    started = false;
    resetInputStream();
}

void PortBackendCore::detachReceiver()
{
    std::lock_guard lock(inputMutex);
    receiver = nullptr;
    started = false;
}

MidiResult PortBackendCore::startInput()
{
    if (!inputOpen)
        return MidiResult::InvalidHandle;
    std::lock_guard lock(inputMutex);
    started = true;
    // Set under inputMutex, so the input thread's msSinceStart sees the new start.
    startTime = Clock::now();
    resetInputStream();
    return MidiResult::NoError;
}

MidiResult PortBackendCore::stopInput()
{
    if (!inputOpen)
        return MidiResult::InvalidHandle;
    std::lock_guard lock(inputMutex);
    started = false;
    return MidiResult::NoError;
}

std::uint32_t PortBackendCore::msSinceStart(Clock::time_point at) const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(at - startTime).count();
    // A moment before the start gives 0. An elapsed count above 2^32−1 wraps modulo 2^32 in the
    // cast.
    return static_cast<std::uint32_t>(std::max<long long>(elapsed, 0));
}

void PortBackendCore::deliver(MidiPiece&& piece, std::uint32_t timeMs)
{
    // Only a one-byte Message piece is dropped; receiver must be non-null.
    if (piece.kind == MidiPiece::Kind::Message && piece.bytes.size() == 1 &&
        (piece.bytes[0] == kTimingClock || piece.bytes[0] == kActiveSensing))
        return;
    receiver->post(eventFromPiece(std::move(piece), timeMs));
}

}  // namespace platform
