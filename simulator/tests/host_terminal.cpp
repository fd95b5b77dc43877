// SPDX-License-Identifier: MIT
#include "host_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kestrix::testing {

HostTerminal::HostTerminal(const std::string &path)
{
    // Non-blocking, so read returns at once and receive does its waiting in poll under its own
    // deadline. O_NOCTTY keeps the device from becoming the test's controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "open " + path);
    termios settings{};
    tcgetattr(fd_, &settings);
    // Raw mode passes every byte through unchanged, with no echo or line editing. CLOCAL ignores
    // the modem lines and CREAD enables receiving. The flush drops anything queued before the test
    // starts.
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd_, TCSANOW, &settings);
    tcflush(fd_, TCIOFLUSH);
}

HostTerminal::~HostTerminal() { ::close(fd_); }

void HostTerminal::send(std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    // Writes again after a partial write. On EINTR or EAGAIN it retries at once, and any other
    // error throws.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            throw std::system_error(errno, std::generic_category(), "write to terminal");
        }
    }
}

std::vector<HostTerminal::Arrival> HostTerminal::receive(std::size_t count, std::chrono::milliseconds limit)
{
    std::vector<Arrival> arrivals;
    const auto until = TestClock::now() + limit;
    while (arrivals.size() < count && !dropped_) {
        // The remaining time, cut down to whole ms. poll gets 1 ms more, so that rounding down
        // cannot wake it just before the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - TestClock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count()) + 1) <= 0)
            continue;
        std::uint8_t buffer[256];
        // Reads no more than is still wanted, so later bytes stay queued for the next call. Bytes
        // from one read share a single timestamp.
        const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - arrivals.size()));
        const auto now = TestClock::now();
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                arrivals.push_back({now, buffer[i]});
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            // dropped_ is never reset, so after a drop every later receive returns at once with
            // nothing.
            dropped_ = true; // EIO: the other end has gone
        }
    }
    return arrivals;
}

std::vector<std::uint8_t> HostTerminal::collectFor(std::chrono::milliseconds window)
{
    // SIZE_MAX means no count limit: bytes are collected until the window ends or the line drops.
    return bytesOf(receive(SIZE_MAX, window));
}

std::vector<std::uint8_t> HostTerminal::bytesOf(const std::vector<Arrival> &arrivals)
{
    std::vector<std::uint8_t> bytes;
    for (const auto &arrival : arrivals)
        bytes.push_back(arrival.byte);
    return bytes;
}

// Sends the request, then waits for replySize bytes under receive's default limit. A shorter
// result means the reply was incomplete, late or cut off.
std::vector<std::uint8_t> exchange(HostTerminal &host, std::span<const std::uint8_t> request, std::size_t replySize)
{
    host.send(request);
    return HostTerminal::bytesOf(host.receive(replySize));
}

} // namespace kestrix::testing
