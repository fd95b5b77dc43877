// SPDX-License-Identifier: MIT
#include "kestrix_testing/wine/wine_link.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "kestrix_testing/hex.h"
#include "kestsim/simulator.h"
#include "kestrix_testing/wine/probe_process.h"
#include "kestrix_testing/wine/wine_session.h"

namespace kestrix::testing {

namespace {

// A buffer argument: its bytes in hex, "-" for a null pointer.
std::string hexOf(const void *bytes, std::size_t size)
{
    if (bytes == nullptr)
        return "-";
    return kestrix::testing::hex(std::span(static_cast<const std::uint8_t *>(bytes), size));
}

// The buffer as the call left it in the probe, written back into the
// caller's only where it differs: so an input block that the library leaves
// alone is never written to, and one it changed shows the change, as it
// would in the caller's own process.
void copyBack(const std::string &hex, void *out, std::size_t size)
{
    // A null out or a "-" reply leaves nothing to copy; otherwise the reply must decode to exactly
    // size bytes or this throws.
    if (out == nullptr || hex == "-")
        return;
    const auto after = kestrix::testing::unhexBytes(hex);
    if (!after || after->size() != size)
        throw std::runtime_error("the probe sent back " + hex + " for a " + std::to_string(size) + "-byte buffer");
    if (std::memcmp(out, after->data(), size) != 0)
        std::memcpy(out, after->data(), size);
}

// Casts away const so input-only buffers go through the same list as outputs; copyBack writes to
// one only when the probe reports its bytes changed.
void *inOut(const void *pointer) { return const_cast<void *>(pointer); }

// A call's words, joined with spaces.
std::string join(std::initializer_list<std::string> words)
{
    // For {"KX_ReadData", "3"} the line is "KX_ReadData 3".
    std::string line;
    for (const auto &w : words) {
        if (!line.empty())
            line += ' ';
        line += w;
    }
    return line;
}

// Runs each library call in a probe under Wine: every method becomes one text line of the call's
// name, its numbers and its buffers in hex, and the answer gives the return value, the time taken
// and each buffer afterwards, copied back into the caller's memory.
class WineLink final : public LinkUnderTest {
public:
    explicit WineLink(const std::string &probe) : probe_(probe) {}

    // Makes the simulator's ports visible to programs in the Wine session.
    void usePortsOf(const kestsim::Simulator &sim) override { WineSession::instance().linkPorts(sim.portDirectory()); }

    int32_t connect() override { return call("KX_Connect", {}); }
    int32_t close() override { return call("KX_Close", {}); }
    int32_t linkState() override { return call("KX_GetLinkState", {}); }
    int32_t readData(uint16_t n, TagRecord *r) override
    {
        // The hex sent is one TagRecord's bytes at r, whatever n is.
        return call(join({"KX_ReadData", std::to_string(n)}), {{r, sizeof(TagRecord)}});
    }
    int32_t deleteAllData() override { return call("KX_DeleteAllData", {}); }
    // The count travels as a two-byte buffer, sent and read back like any other.
    int32_t queryNumber(uint16_t *count) override { return call("KX_QueryNumber", {{count, 2}}); }
    int32_t setTime(const DeviceTime *time) override { return call("KX_SetTime", {{inOut(time), sizeof(DeviceTime)}}); }
    int32_t loadCmpData(uint16_t n, const CompareEntry *e) override
    {
        return call(join({"KX_LoadCmpData", std::to_string(n)}), {{inOut(e), sizeof(CompareEntry)}});
    }
    int32_t deleteCmpData() override { return call("KX_DeleteCmpData", {}); }
    int32_t readCmpData(uint16_t n, uint8_t *out) override
    {
        return call(join({"KX_ReadCmpData", std::to_string(n)}), {{out, KX_COMPARE_READBACK_SIZE}});
    }
    int32_t setDomain(const uint8_t *d, int32_t unused) override
    {
        // The second argument goes after the buffer, as the line's tail.
        return call("KX_SetDomain", {{inOut(d), KX_DOMAIN_SIZE}}, std::to_string(unused));
    }
    int32_t getDomain(uint8_t *out, uint16_t *length) override
    {
        // Two buffers, so the answer carries two hex words, copied back in this order.
        return call("KX_GetDomain", {{out, KX_DOMAIN_READBACK_SIZE}, {length, 2}});
    }
    int32_t setKey(const uint8_t *key) override { return call("KX_SetKey", {{inOut(key), KX_KEY_SIZE}}); }
    int32_t getKey(uint8_t *out) override { return call("KX_GetKey", {{out, KX_KEY_SIZE}}); }

    double lastCallMs() const override { return lastMs_; }

private:
    // A span of the caller's memory; bytes may be null, which goes out as "-".
    struct Buffer {
        void *bytes;
        std::size_t size;
    };

    // The call's name and numbers, its buffers in hex, then any number that
    // follows them.
    int32_t call(const std::string &head, const std::vector<Buffer> &buffers, const std::string &tail = "")
    {
        std::string line = head;
        for (const auto &b : buffers) {
            line += ' ';
            line += hexOf(b.bytes, b.size);
        }
        if (!tail.empty()) {
            line += ' ';
            line += tail;
        }
        // The answer reads as the result, the call's time in microseconds, then one hex word per
        // buffer in the order sent; e.g. "0 1500 ..." returns 0 and sets lastCallMs to 1.5.
        const std::string answer = probe_.call(line);

        std::istringstream words(answer);
        std::string result, micros;
        words >> result >> micros;
        // An answer without a time, such as a single word, is not a call's answer.
        if (micros.empty())
            throw std::runtime_error("the probe answered \"" + line + "\" with \"" + answer + "\"");
        // lastMs_ is set before the buffers are copied back, so it keeps this call's time even if
        // a copy-back throws.
        lastMs_ = std::stod(micros) / 1000.0;
        for (const auto &b : buffers) {
            std::string hex;
            words >> hex;
            copyBack(hex, b.bytes, b.size);
        }
        // stol throws if the first word is not a number.
        return static_cast<int32_t>(std::stol(result));
    }

    ProbeProcess probe_;
    double lastMs_ = 0;
};

} // namespace

std::string probeOf(Build build)
{
    // Only Win64 and Win32 have a variable; for any other build, or when the variable is unset,
    // the result is empty.
    const char *name = build == Build::Win64   ? "KESTLINK_PROBE_WIN64"
                       : build == Build::Win32 ? "KESTLINK_PROBE_WIN32"
                                               : nullptr;
    const char *value = name ? std::getenv(name) : nullptr;
    return value ? value : "";
}

// Constructing the WineLink starts its probe at once, so this throws if the probe cannot be
// started.
std::unique_ptr<LinkUnderTest> wineLink(const std::string &probe) { return std::make_unique<WineLink>(probe); }

} // namespace kestrix::testing
