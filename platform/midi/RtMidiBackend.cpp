// Brevane - the real MIDI system on the ALSA sequencer, through RtMidi.
#include "platform/midi/RtMidiBackend.h"

#include "platform/midi/MidiMapperPort.h"
#include "platform/midi/OutputLane.h"
#include "platform/midi/OutputSender.h"
#include "platform/midi/PortBackendCore.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <streambuf>
#include <vector>

namespace platform {
namespace {

// ---- keeping the MIDI libraries quiet

// A stream buffer that swallows everything: RtMidi writes to std::cerr before it throws.
class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class SilencedCerr {
public:
    SilencedCerr() : m_old(std::cerr.rdbuf(&m_null)) {}
    ~SilencedCerr() { std::cerr.rdbuf(m_old); }
    SilencedCerr(const SilencedCerr&) = delete;
    SilencedCerr& operator=(const SilencedCerr&) = delete;

private:
    NullBuffer m_null;
    std::streambuf* m_old;
};

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library prints its errors unless told otherwise; this process never wants that.
void silenceLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&quietAlsa); });
}

// ---- RtMidi's error reports

// Collects what RtMidi reports through its error callback; a send checks it afterwards.
struct ErrorRecord {
    std::mutex mutex;
    bool raised = false;
    std::string text;

    void raise()
    {
        std::lock_guard lock(mutex);
        raised = true;
    }
    void clear()
    {
        std::lock_guard lock(mutex);
        raised = false;
        text.clear();
    }
    // Whether something was reported since clear(), and what.
    bool take(std::string* what = nullptr)
    {
        std::lock_guard lock(mutex);
        const bool r = raised;
        if (what)
            *what = text;
        raised = false;
        return r;
    }
};

void onRtMidiError(RtMidiError::Type, const std::string& text, void* user)
{
    auto* record = static_cast<ErrorRecord*>(user);
    std::lock_guard lock(record->mutex);
    record->raised = true;
    record->text = text;
}

MidiResult resultForReport(const std::string& text)
{
    if (text.find("full") != std::string::npos)
        return MidiResult::NotReady;
    if (text.find("not open") != std::string::npos || text.find("no open") != std::string::npos)
        return MidiResult::InvalidHandle;
    return MidiResult::Error;
}

bool isDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Asks the ALSA sequencer where this process's ports send, on a handle of its own: RtMidi
// keeps its own handles to itself. A port is found by its client's name and its own (the
// names RtMidi was given) among the clients of this process.
class SubscriberQuery {
public:
    explicit SubscriberQuery(std::string name) : m_name(std::move(name)) {}
    ~SubscriberQuery()
    {
        if (m_seq)
            snd_seq_close(m_seq);
    }
    SubscriberQuery(const SubscriberQuery&) = delete;
    SubscriberQuery& operator=(const SubscriberQuery&) = delete;

    // The ports ("client:port") subscribed to read from the port; nullopt when the port
    // is not found or the sequencer does not answer.
    std::optional<std::vector<std::string>> destinations(const std::string& client, const std::string& port)
    {
        if (m_seq == nullptr) {
            if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
                m_seq = nullptr;
                return std::nullopt;
            }
            (void)snd_seq_set_client_name(m_seq, m_name.c_str());
        }
        const auto root = find(client, port);
        if (!root)
            return std::nullopt;
        snd_seq_query_subscribe_t* query = nullptr;
        snd_seq_query_subscribe_alloca(&query);
        snd_seq_query_subscribe_set_root(query, &*root);
        snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
        snd_seq_query_subscribe_set_index(query, 0);
        std::vector<std::string> ports;
        for (;;) {
            const int r = snd_seq_query_port_subscribers(m_seq, query);
            if (r == -ENOENT)
                break;  // past the last one
            if (r < 0)
                return std::nullopt;
            const snd_seq_addr_t* at = snd_seq_query_subscribe_get_addr(query);
            ports.push_back(std::to_string(at->client) + ":" + std::to_string(at->port));
            snd_seq_query_subscribe_set_index(query, snd_seq_query_subscribe_get_index(query) + 1);
        }
        return ports;
    }

private:
    std::optional<snd_seq_addr_t> find(const std::string& client, const std::string& port)
    {
        snd_seq_client_info_t* ci = nullptr;
        snd_seq_port_info_t* pi = nullptr;
        snd_seq_client_info_alloca(&ci);
        snd_seq_port_info_alloca(&pi);
        snd_seq_client_info_set_client(ci, -1);
        while (snd_seq_query_next_client(m_seq, ci) >= 0) {
            // Another copy of the program has clients of the same names.
            if (snd_seq_client_info_get_pid(ci) != ::getpid() || client != snd_seq_client_info_get_name(ci))
                continue;
            snd_seq_port_info_set_client(pi, snd_seq_client_info_get_client(ci));
            snd_seq_port_info_set_port(pi, -1);
            while (snd_seq_query_next_port(m_seq, pi) >= 0)
                if (port == snd_seq_port_info_get_name(pi))
                    return *snd_seq_port_info_get_addr(pi);
        }
        return std::nullopt;
    }

    std::string m_name;
    snd_seq_t* m_seq = nullptr;
};

}  // namespace

// The Mapper: an RtMidi client of its own ("<client> MIDI Mapper") with one virtual output
// port, made at the first listing (or use) and kept until the backend goes.
class RtMidiMapper final : public MidiMapperPort {
public:
    // The sender serves the Mapper's lane; its port mutex is held while any port of the
    // backend is written, opened or closed.
    RtMidiMapper(std::string clientName, OutputSender& sender)
        : m_clientName(std::move(clientName)), m_sender(sender)
    {
    }
    ~RtMidiMapper() override
    {
        try {
            SilencedCerr quiet;
            m_out.reset();
        } catch (...) {
            // Tearing down a client of a vanished server may throw; nothing is left to do.
        }
    }

    [[nodiscard]] std::string name() const override { return m_clientName; }
    [[nodiscard]] bool isOpen() const override { return m_open.load(); }

    [[nodiscard]] MidiResult open() override
    {
        if (m_open.load())
            return MidiResult::NoError;
        silenceLibraries();
        if (!RtMidiBackend::alsaSequencerPresent())
            return MidiResult::NoDriver;
        std::lock_guard lock(m_sender.portMutex());
        try {
            SilencedCerr quiet;
            m_errors.clear();
            auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, m_clientName);
            out->setErrorCallback(&onRtMidiError, &m_errors);
            out->openVirtualPort(kPortName);
            if (m_errors.take())
                return MidiResult::NotEnabled;
            m_out = std::move(out);
        } catch (...) {
            return MidiResult::NotEnabled;
        }
        m_sender.opened(OutputSender::kMapperLane);
        m_open.store(true);
        return MidiResult::NoError;
    }

    // The queue the backend's sender thread serves for this port.
    [[nodiscard]] OutputLane& lane() { return m_sender.lane(OutputSender::kMapperLane); }
    [[nodiscard]] const OutputLane& lane() const
    {
        return static_cast<const OutputSender&>(m_sender).lane(OutputSender::kMapperLane);
    }
    static constexpr const char* kPortName = "out";

    // Sends bytes (a message, or a piece of a paced one) now; the backend's sender thread
    // only, the port lock held.
    [[nodiscard]] MidiResult sendNow(std::span<const std::uint8_t> bytes)
    {
        if (!m_open.load())
            return MidiResult::InvalidHandle;
        m_errors.clear();
        try {
            m_out->sendMessage(bytes.data(), bytes.size());
        } catch (...) {
            return MidiResult::Error;
        }
        std::string text;
        if (m_errors.take(&text))
            return resultForReport(text);
        return MidiResult::NoError;
    }

    // Whether a listed port name is this Mapper's own port.
    [[nodiscard]] bool isOwnPort(const std::string& listed) const { return listed.rfind(m_clientName + ":", 0) == 0; }

protected:
    // The file player's messages: as they come, told of to nobody.
    [[nodiscard]] MidiResult write(std::span<const std::uint8_t> message) override
    {
        return lane().enqueue(message, 0, 0, false, QueuedBy::Player);
    }

private:
    std::string m_clientName;
    OutputSender& m_sender;
    std::unique_ptr<RtMidiOut> m_out;
    ErrorRecord m_errors;
    std::atomic<bool> m_open{false};
};

std::string RtMidiBackend::cleanPortName(std::string_view name)
{
    // ALSA lists "Client:Port 24:0": drop a last blank-separated word of the form digits:digits.
    const auto blank = name.rfind(' ');
    if (blank != std::string_view::npos) {
        const std::string_view tail = name.substr(blank + 1);
        const auto colon = tail.find(':');
        if (colon != std::string_view::npos && isDigits(tail.substr(0, colon)) &&
            isDigits(tail.substr(colon + 1)))
            name = name.substr(0, blank);
    }
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return std::string(name);
}

bool RtMidiBackend::alsaSequencerPresent() { return ::access("/dev/snd/seq", R_OK | W_OK) == 0; }

struct RtMidiBackend::Impl final : PortBackendCore, OutputSender::Ports {
    static constexpr int kOutputLane = OutputSender::kOutputLane;
    static constexpr int kMapperLane = OutputSender::kMapperLane;
    // Closing the output waits this long at most for what is queued on it to go.
    static constexpr auto kCloseWait = std::chrono::milliseconds(1000);

    std::string clientName;

    std::unique_ptr<RtMidiIn> in;
    std::unique_ptr<RtMidiOut> out;
    ErrorRecord inErrors;
    ErrorRecord outErrors;

    // ---- output: one sender thread serves the output's lane and the Mapper's, which
    // share one wire.
    OutputLane::ReportSink reportSink;
    std::unique_ptr<OutputSender> sender;
    std::unique_ptr<RtMidiMapper> mapper;
    // The sender's port mutex held: the sender may write to `out`, whose port has this name.
    bool outPortOpen = false;
    std::string outPortName;
    std::optional<SubscriberQuery> query;  // the sender's thread only

    // ---- OutputSender::Ports
    bool isOpen(int lane) const override { return lane == kOutputLane ? outPortOpen : mapper->isOpen(); }

    MidiResult send(int lane, std::span<const std::uint8_t> bytes) override
    {
        return lane == kOutputLane ? sendOut(bytes) : mapper->sendNow(bytes);
    }

    std::optional<std::vector<std::string>> destinations(int lane) override
    {
        std::string client;
        std::string port;
        {
            std::lock_guard lock(sender->portMutex());
            if (!isOpen(lane))
                return std::nullopt;
            client = lane == kOutputLane ? clientName + " Out" : mapper->name();
            port = lane == kOutputLane ? outPortName : RtMidiMapper::kPortName;
        }
        if (!query)
            query.emplace(clientName + " Query");
        return query->destinations(client, port);
    }

    // A message or a piece of one on the program's output; the port mutex held.
    MidiResult sendOut(std::span<const std::uint8_t> bytes)
    {
        outErrors.clear();
        try {
            out->sendMessage(bytes.data(), bytes.size());
        } catch (...) {
            return MidiResult::Error;
        }
        std::string text;
        if (outErrors.take(&text))
            return resultForReport(text);
        return MidiResult::NoError;
    }

    // The lane the program's output sends through now.
    int programLaneId() const { return outputOnMapper ? kMapperLane : kOutputLane; }
    OutputLane& programLane() { return sender->lane(programLaneId()); }
    const OutputLane& programLane() const { return static_cast<const OutputSender&>(*sender).lane(programLaneId()); }

    // The output port, of this name, is open for the sender.
    void outPortOpened(const std::string& portName)
    {
        sender->opened(kOutputLane);
        std::lock_guard lock(sender->portMutex());
        outPortName = portName;
        outPortOpen = true;
    }

    // Joins what RtMidi's input thread delivers; inputMutex held.
    MidiStreamParser parser;

    void resetInputStream() override { parser.reset(); }

    void dropClients()
    {
        in.reset();
        out.reset();
        inputOpen = outputOpen = false;
        std::lock_guard lock(inputMutex);
        receiver = nullptr;
        started = false;
    }

    // Creates the RtMidi objects when the system is there; false when it is not.
    bool ensureClients() override
    {
        silenceLibraries();
        if (in && out)
            return true;
        if (!alsaSequencerPresent())
            return false;
        try {
            SilencedCerr quiet;
            in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName + " In");
            in->setErrorCallback(&onRtMidiError, &inErrors);
            // System Exclusive and time code in; active sensing stays out.
            in->ignoreTypes(false, false, true);
            out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName + " Out");
            out->setErrorCallback(&onRtMidiError, &outErrors);
        } catch (...) {
            in.reset();
            out.reset();
            return false;
        }
        return true;
    }

    // Names of the ports an RtMidi object lists now, cleaned and told apart.
    template <class Port>
    std::vector<std::string> listNames(Port& port, ErrorRecord& errors)
    {
        std::vector<std::string> names;
        try {
            errors.clear();
            const unsigned count = port.getPortCount();
            for (unsigned i = 0; i < count; ++i)
                names.push_back(cleanPortName(port.getPortName(i)));
            names = distinctDeviceNames(std::move(names));
            errors.clear();
        } catch (...) {
            names.clear();
        }
        return names;
    }

    // Port number of a listed name now, or -1.
    template <class Port>
    int findPort(Port& port, ErrorRecord& errors, const std::string& name)
    {
        const auto names = listNames(port, errors);
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }

    void onInput(const std::vector<unsigned char>& bytes)
    {
        std::lock_guard lock(inputMutex);
        if (!receiver || !started)
            return;
        const std::uint32_t timeMs = msSinceStart(Clock::now());
        parser.feed(bytes, [&](MidiPiece&& p) { deliver(std::move(p), timeMs); });
    }

    static void inputCallback(double, std::vector<unsigned char>* message, void* user)
    {
        if (message)
            static_cast<Impl*>(user)->onInput(*message);
    }

};

RtMidiBackend::RtMidiBackend(std::string clientName) : m_impl(std::make_unique<Impl>())
{
    m_impl->clientName = std::move(clientName);
    m_impl->reportSink = [this](const MidiOutputReport& r) { reportOutput(r); };
    m_impl->sender = std::make_unique<OutputSender>(*m_impl, m_impl->reportSink);
    m_impl->mapper = std::make_unique<RtMidiMapper>(m_impl->clientName + " MIDI Mapper", *m_impl->sender);
}

RtMidiBackend::~RtMidiBackend()
{
    closeInput();
    closeOutput();
    m_impl->sender->stop();
    try {
        SilencedCerr quiet;
        m_impl->dropClients();
    } catch (...) {
        // Tearing down a client of a vanished server may throw; nothing is left to do.
    }
}

void RtMidiBackend::setSysexRate(int bytesPerSecond)
{
    m_impl->sender->setSysexRate(bytesPerSecond);
}
bool RtMidiBackend::systemPresent() const { return alsaSequencerPresent(); }
std::string RtMidiBackend::systemName() const { return "ALSA"; }

void RtMidiBackend::refreshDevices()
{
    m_impl->inputNames.clear();
    m_impl->outputNames.clear();
    if (!m_impl->ensureClients())
        return;
    // The Mapper is there from the first listing on, for other programs to connect to.
    (void)m_impl->mapper->open();
    m_impl->inputNames = m_impl->listNames(*m_impl->in, m_impl->inErrors);
    m_impl->outputNames = m_impl->listNames(*m_impl->out, m_impl->outErrors);
    // The Mapper's own port is no input for the program: it would hear itself.
    std::erase_if(m_impl->inputNames, [this](const std::string& n) { return m_impl->mapper->isOwnPort(n); });
}

int RtMidiBackend::inputCount() const { return m_impl->inputCount(); }
int RtMidiBackend::outputCount() const { return m_impl->outputCount(); }

std::optional<MidiDeviceCaps> RtMidiBackend::inputCaps(int id) const { return m_impl->inputCaps(id); }

std::optional<MidiDeviceCaps> RtMidiBackend::outputCaps(int id) const
{
    return m_impl->outputCaps(id, m_impl->in && m_impl->out, *m_impl->mapper);
}

MidiResult RtMidiBackend::openInput(int id, MidiEventReceiver& receiver)
{
    if (const auto decided = m_impl->beginOpenInput(id))
        return *decided;
    const int port = m_impl->findPort(*m_impl->in, m_impl->inErrors, m_impl->inputNames[static_cast<std::size_t>(id)]);
    if (port < 0)
        return MidiResult::NoDevice;
    m_impl->attachReceiver(receiver);
    try {
        m_impl->inErrors.clear();
        m_impl->in->setCallback(&Impl::inputCallback, m_impl.get());
        m_impl->in->openPort(static_cast<unsigned>(port), m_impl->clientName + " Input");
    } catch (...) {
        m_impl->inErrors.raise();
    }
    if (m_impl->inErrors.take() || !m_impl->in->isPortOpen()) {
        m_impl->detachReceiver();
        try {
            m_impl->in->cancelCallback();
            m_impl->in->closePort();
        } catch (...) {
            // The port never opened; there is nothing to close.
        }
        m_impl->inErrors.clear();
        return MidiResult::NotEnabled;
    }
    m_impl->inputOpen = true;
    return MidiResult::NoError;
}

MidiResult RtMidiBackend::openVirtualInput(const std::string& portName, MidiEventReceiver& receiver)
{
    if (const auto decided = m_impl->beginOpenVirtual(false))
        return *decided;
    m_impl->attachReceiver(receiver);
    try {
        m_impl->inErrors.clear();
        m_impl->in->setCallback(&Impl::inputCallback, m_impl.get());
        m_impl->in->openVirtualPort(portName);
    } catch (...) {
        m_impl->inErrors.raise();
    }
    if (m_impl->inErrors.take()) {
        m_impl->detachReceiver();
        return MidiResult::NotEnabled;
    }
    m_impl->inputOpen = true;
    return MidiResult::NoError;
}

MidiResult RtMidiBackend::startInput() { return m_impl->startInput(); }
MidiResult RtMidiBackend::stopInput() { return m_impl->stopInput(); }

void RtMidiBackend::closeInput()
{
    if (!m_impl->inputOpen)
        return;
    m_impl->inputOpen = false;
    // Detach first, without holding the lock while RtMidi joins its thread.
    m_impl->detachReceiver();
    try {
        SilencedCerr quiet;
        m_impl->in->cancelCallback();
        m_impl->in->closePort();
    } catch (...) {
        // A port that cannot be closed cleanly is gone already.
    }
    m_impl->inErrors.clear();
}

bool RtMidiBackend::inputIsOpen() const { return m_impl->inputOpen; }

MidiResult RtMidiBackend::openOutput(int id)
{
    if (const auto decided = m_impl->beginOpenOutput(id, *m_impl->mapper))
        return *decided;
    const int port = m_impl->findPort(*m_impl->out, m_impl->outErrors, m_impl->outputNames[static_cast<std::size_t>(id)]);
    if (port < 0)
        return MidiResult::NoDevice;
    try {
        m_impl->outErrors.clear();
        m_impl->out->openPort(static_cast<unsigned>(port), m_impl->clientName + " Output");
    } catch (...) {
        m_impl->outErrors.raise();
    }
    if (m_impl->outErrors.take() || !m_impl->out->isPortOpen()) {
        try {
            m_impl->out->closePort();
        } catch (...) {
            // The port never opened; there is nothing to close.
        }
        m_impl->outErrors.clear();
        return MidiResult::NotEnabled;
    }
    m_impl->outputOpen = true;
    m_impl->outPortOpened(m_impl->clientName + " Output");
    return MidiResult::NoError;
}

MidiResult RtMidiBackend::openVirtualOutput(const std::string& portName)
{
    if (const auto decided = m_impl->beginOpenVirtual(true))
        return *decided;
    try {
        m_impl->outErrors.clear();
        m_impl->out->openVirtualPort(portName);
    } catch (...) {
        m_impl->outErrors.raise();
    }
    if (m_impl->outErrors.take())
        return MidiResult::NotEnabled;
    m_impl->outputOpen = true;
    m_impl->outPortOpened(portName);
    return MidiResult::NoError;
}

void RtMidiBackend::closeOutput()
{
    Impl& d = *m_impl;
    if (!d.outputOpen)
        return;
    // The output's own System Exclusive messages end: the one going out after its piece,
    // with F7h, those not begun without a byte (each reported Cut); its short messages
    // (the notes' releases) still go, and so do the file player's on the Mapper.
    (void)d.sender->close(d.programLaneId(), Impl::kCloseWait);
    if (!d.endOutput(*d.mapper))
        return;
    {
        std::lock_guard lock(d.sender->portMutex());
        d.outPortOpen = false;
        try {
            SilencedCerr quiet;
            d.out->closePort();
        } catch (...) {
            // A port that cannot be closed cleanly is gone already.
        }
        d.outErrors.clear();
    }
    // The sender no longer serves the port: what did not leave in time never will.
    d.sender->closed(Impl::kOutputLane, MidiResult::InvalidHandle);
}

void RtMidiBackend::cancelOutput(std::uint32_t group)
{
    if (group == 0 || !m_impl->outputOpen)
        return;
    m_impl->programLane().cancel([group](const OutgoingMessage& m) { return m.group == group; });
}

void RtMidiBackend::cancelAllOutput()
{
    if (m_impl->outputOpen)
        m_impl->programLane().cancel([](const OutgoingMessage&) { return true; });
}

std::size_t RtMidiBackend::outputBytesOut(std::uint32_t group) const
{
    if (group == 0 || !m_impl->outputOpen)
        return 0;
    return m_impl->programLane().bytesOut([group](const OutgoingMessage& m) { return m.group == group; });
}

std::size_t RtMidiBackend::outputBytesLeft() const
{
    return m_impl->outputOpen ? m_impl->programLane().bytesLeft() : 0;
}

bool RtMidiBackend::drainOutput(std::chrono::milliseconds limit)
{
    if (!m_impl->outputOpen)
        return true;
    return m_impl->programLane().waitIdle(limit);
}

bool RtMidiBackend::outputIsOpen() const { return m_impl->outputOpen; }

MidiMapperPort* RtMidiBackend::mapper() { return m_impl->mapper.get(); }

MidiResult RtMidiBackend::writeMessage(std::span<const std::uint8_t> message, MidiSendTag tag,
                                       std::uint64_t ticket, bool& queued)
{
    Impl& d = *m_impl;
    if (!d.outputOpen)
        return MidiResult::InvalidHandle;
    // The ALSA event encoder passes System Exclusive data on as it comes: the sender
    // paces it in pieces.
    const MidiResult r = d.programLane().enqueue(message, ticket, tag.group, true);
    queued = r == MidiResult::NoError;
    return r;
}

}  // namespace platform
