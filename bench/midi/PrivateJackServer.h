// Brevane - a private JACK server for a benchmark's whole run (the dummy driver), ended
// with the process; without jackd it never runs and the benchmarks skip.
#pragma once

#include "platform/midi/JackMidiBackend.h"
#include "platform/testing/JackSendingClient.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// A private jackd for the whole run, ended with the process.
class PrivateJackServer {
public:
    // Forks jackd with the dummy driver at this sample rate and period, naming the server after
    // this process's pid through JACK_DEFAULT_SERVER so that JACK clients opened later in the
    // process reach it.
    PrivateJackServer(int sampleRate, int periodFrames)
    {
        const std::string jackd = platform::testing::findJackd();
        if (jackd.empty())
            return;
        const std::string name = "brevane-bench-" + std::to_string(::getpid());
        ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        const std::string period = std::to_string(periodFrames);
        const std::string rate = std::to_string(sampleRate);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A parent that died before PR_SET_PDEATHSIG took effect would leave jackd running
            // unowned, so the child exits with 126 instead.
            if (::getppid() != parent)
                ::_exit(126);
            // jackd's output goes to /dev/null so it does not mix with the benchmark's report.
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::execl(jackd.c_str(), "jackd", "--no-realtime", "-d", "dummy", "-r", rate.c_str(), "-p",
                    period.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Polls every 100 ms for at most 15 s; when fork failed, m_pid is -1 and no wait happens.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (m_pid > 0 && !platform::JackMidiBackend::serverRunning() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~PrivateJackServer()
    {
        // Nothing to end when jackd was not found or fork failed.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    PrivateJackServer(const PrivateJackServer&) = delete;
    PrivateJackServer& operator=(const PrivateJackServer&) = delete;

    // False when jackd is missing or never answered, which makes the benchmarks skip.
    [[nodiscard]] bool running() const { return m_pid > 0 && platform::JackMidiBackend::serverRunning(); }

private:
    pid_t m_pid = -1;
};

