// Brevane - how long the window's thread is held by MIDI output while a file goes out:
// the whole Send File on a private JACK server, the output paced at the wire speed of DIN
// MIDI (3125 bytes a second) into another client that stands for the synth. Two files:
// ten banks (41,040 bytes in 11 slices, a second's pause after each once it has gone), and
// one 100,000-byte message (whole after 25 slices, then 32 s on the wire).
//
// Each turn of the window's thread's MIDI work (the command itself, the output's reports
// handled, the slices and pauses run on their timed calls) is timed: longest_turn_ms is
// the longest, all_turns_ms their sum; arrived_bytes what the synth received whole. Goal:
// the longest turn at most 5 ms (it was the whole wire time of a message: 1.3 s for a
// bank, 32 s for the large message). Skipped without jackd.
#include "banklib/testing/FakeAppState.h"
#include "midi/MidiTransfers.h"
#include "midi/MidiWindows.h"
#include "midi/clsMIDIInit.h"
#include "midi/modMidiInput.h"
#include "midi/modMidiOutput.h"
#include "midi/testing/OpenDevices.h"
#include "platform/Services.h"
#include "platform/midi/JackMidiBackend.h"
#include "platform/midi/SimulatedDX7.h"
#include "platform/testing/ScriptedServices.h"

#include "PrivateJackServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSampleRate = 48000;
constexpr int kPeriodFrames = 256;

PrivateJackServer& server()
{
    static PrivateJackServer s(kSampleRate, kPeriodFrames);
    return s;
}

// The synth: counts the bytes of the whole System Exclusive messages it receives.
class Synth final : public platform::MidiEventReceiver {
public:
    void post(platform::MidiEvent e) override
    {
        if (e.kind == platform::MidiEventKind::LongData)
            m_bytes.fetch_add(e.bytes.size());
    }
    [[nodiscard]] std::size_t bytes() const { return m_bytes.load(); }

private:
    std::atomic<std::size_t> m_bytes{0};
};

struct Turns {
    double longestMs = 0;
    double totalMs = 0;
    std::size_t arrived = 0;
};

// Sends the file through Midi > Send > File and runs the window's thread until it has gone.
Turns sendFile(const std::string& path, std::size_t size)
{
    Turns turns;
    platform::testing::ScriptedServices ui;
    platform::installEventLoop(nullptr);  // the real clock
    banklib::testing::FakeAppState app;
    app.dataDirectory = std::filesystem::path(path).parent_path().string() + "/";
    Synth synth;
    platform::JackMidiBackend synthPorts("BenchSynth");
    if (synthPorts.openVirtualInput("in", synth) != platform::MidiResult::NoError ||
        synthPorts.startInput() != platform::MidiResult::NoError)
        return turns;
    platform::JackMidiBackend backend("BrevaneBench");
    midi::clsMIDIInit init(&backend);
    midi::installMIDIInit(&init);
    midi::installMidiWindows(nullptr);
    if (midi::testing::OpenDevicesByName(init, "None", "BenchSynth In:in")) {
        midi::MidiTransferCommands commands;
        const auto timed = [&](const auto& work) {
            const auto start = Clock::now();
            work();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            turns.longestMs = std::max(turns.longestMs, ms);
            turns.totalMs += ms;
        };
        ui.answerFile(path);
        timed([&] { commands.mnuMIDIsend_Click(2); });
        const auto until = Clock::now() + std::chrono::seconds(120);
        while (commands.sendingFile() && Clock::now() < until) {
            timed([] {
                midi::ProcessMidiInput();
                platform::eventLoop().processEvents(0);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto settle = Clock::now() + std::chrono::milliseconds(500);
        while (synth.bytes() < size && Clock::now() < settle)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        turns.arrived = synth.bytes();
    }
    midi::CloseMidiDevices(true, true);
    midi::ResetMidiOutputState();
    midi::ResetMidiInputState();
    midi::installMIDIInit(nullptr);
    synthPorts.closeInput();
    return turns;
}

std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string folder = "/tmp/brevane-bench-output-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// state.range(0): 0 ten banks, 1 one 100,000-byte message.
void BM_WindowThreadDuringSendFile(benchmark::State& state)
{
    if (!server().running()) {
        state.SkipWithError("no JACK server could be started (jackd missing)");
        return;
    }
    std::vector<std::uint8_t> file;
    if (state.range(0) == 0) {
        const auto bank = platform::SimulatedDX7(0).bulkDump();
        for (int i = 0; i < 10; ++i)
            file.insert(file.end(), bank.begin(), bank.end());
    } else {
        file = {0xF0, 0x43, 0x00, 0x7E};
        while (file.size() + 1 < 100000)
            file.push_back(static_cast<std::uint8_t>(file.size() & 0x3F));
        file.push_back(0xF7);
    }
    const std::string path = writeFile(state.range(0) == 0 ? "ten.syx" : "huge.syx", file);
    Turns turns;
    for (auto _ : state)
        turns = sendFile(path, file.size());
    state.counters["longest_turn_ms"] = turns.longestMs;
    state.counters["all_turns_ms"] = turns.totalMs;
    state.counters["arrived_bytes"] = static_cast<double>(turns.arrived);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_WindowThreadDuringSendFile)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
