// SPDX-License-Identifier: MIT
// The exported functions: each command is one transaction, and its output is
// copied to the caller's buffer only when the reply passed its rule.
#include "kestlink.h"

#include <cstring>

#include "link.h"
#include "port_candidates.h"
#include "trace.h"

using kestlink::Reply;
using kestlink::protocol::Command;

namespace {

// A null buffer is refused before anything is sent: the command would either
// have nothing to send or nowhere to put the reply.
bool refuseNull(const void *pointer, const char *function)
{
    // Returns true, after tracing which function refused, when the pointer is null; every caller
    // then returns 0 without a transaction.
    if (pointer != nullptr)
        return false;
    kestlink::trace::message(std::string(function) + ": null buffer, nothing sent");
    return true;
}

// Every export goes through the one process-wide Link.
kestlink::Link &link() { return kestlink::processLink(); }

int32_t run(Command command, std::span<const std::uint8_t> payload = {})
{
    // For commands whose reply carries nothing for the caller: only transact's verdict reaches it.
    Reply reply;
    return link().transact(command, payload, reply) ? 1 : 0;
}

// For data replies: the payload goes to the caller on success only.
int32_t fetch(Command command, std::span<const std::uint8_t> payload, void *out, std::size_t size)
{
    Reply reply;
    if (!link().transact(command, payload, reply))
        return 0;
    // Reached only when transact accepted the reply; size must not exceed the payload that the
    // command's rule lets through.
    std::memcpy(out, reply.payload(), size);
    return 1;
}

int32_t portKindCode(kestlink::PortKind kind)
{
    switch (kind) {
    case kestlink::PortKind::Com: return KX_PORT_COM;
    case kestlink::PortKind::UsbById: return KX_PORT_USB;
    case kestlink::PortKind::UsbNode: return KX_PORT_USB_NODE;
    case kestlink::PortKind::Listed: return KX_PORT_LISTED;
    }
    // Unreachable for the enumerators listed; it keeps every path returning a value.
    return KX_PORT_COM;
}

int32_t outcomeCode(kestlink::PortOutcome outcome)
{
    using kestlink::PortOutcome;
    switch (outcome) {
    case PortOutcome::Answered: return KX_PORT_ANSWERED;
    case PortOutcome::NotFound: return KX_PORT_NOT_FOUND;
    case PortOutcome::NoPermission: return KX_PORT_NO_PERMISSION;
    case PortOutcome::Busy: return KX_PORT_BUSY;
    case PortOutcome::NotAPort: return KX_PORT_NOT_A_PORT;
    case PortOutcome::NoAnswer: return KX_PORT_NO_ANSWER;
    case PortOutcome::WrongAnswer: return KX_PORT_WRONG_ANSWER;
    case PortOutcome::Failed: return KX_PORT_FAILED;
    }
    return KX_PORT_FAILED;
}

// Copies text into a fixed field, cut to fit and always zero-terminated.
template <std::size_t N> void copyText(char (&field)[N], const std::string &text)
{
    // At most N - 1 bytes: a 40-character program name in the 32-byte holder field keeps 31 and
    // the terminator.
    const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), length);
    // Zero-fills from the end of the text to the end of the field, so the terminator is always
    // written.
    std::memset(field + length, 0, N - length);
}

// Writes ports to the caller's table, as many as fit; returns how many there are.
template <typename Port>
int32_t writePorts(const std::vector<Port> &list, KX_PortReport *ports, int32_t capacity,
                   KX_PortReport (*describePort)(const Port &))
{
    // A null table or a negative capacity gives no room: nothing is written but the full count is
    // still returned, so 9 ports with capacity 4 write 4 and return 9.
    const std::size_t room = (ports == nullptr || capacity < 0) ? 0 : static_cast<std::size_t>(capacity);
    for (std::size_t i = 0; i < list.size() && i < room; ++i)
        ports[i] = describePort(list[i]);
    return static_cast<int32_t>(list.size());
}

KX_PortReport triedPort(const kestlink::PortTry &tried)
{
    KX_PortReport out{};
    copyText(out.name, tried.name);
    out.kind = portKindCode(tried.kind);
    out.outcome = outcomeCode(tried.outcome());
    // The holder is known only for a busy port where the system told it; otherwise pid 0 and an
    // empty name.
    out.holderPid = tried.holder ? tried.holder->pid : 0;
    copyText(out.holder, tried.holder ? tried.holder->program : std::string());
    return out;
}

KX_PortReport listedPort(const kestlink::PortCandidate &candidate)
{
    KX_PortReport out{};
    copyText(out.name, candidate.name);
    out.kind = portKindCode(candidate.kind);
    // Listed ports are not opened here, so the outcome is always NOT_TRIED and the holder fields
    // stay zero from out{}.
    out.outcome = KX_PORT_NOT_TRIED;
    return out;
}

template <std::size_t N> std::span<const std::uint8_t> bytesOf(const void *pointer)
{
    // The caller's pointer must reach N readable bytes; nothing here checks it.
    return {static_cast<const std::uint8_t *>(pointer), N};
}

} // namespace

extern "C" {

KX_API int32_t KX_CALL KX_Connect(void) { return link().connectToReader() ? 1 : 0; }

KX_API int32_t KX_CALL KX_ConnectPort(const char *portName)
{
    if (refuseNull(portName, "KX_ConnectPort"))
        return 0;
    // connectToPort's default stayOpen keeps the connection on a port that answered.
    return link().connectToPort(portName).answered ? 1 : 0;
}

KX_API int32_t KX_CALL KX_GetConnectReport(KX_PortReport *ports, int32_t capacity)
{
    return writePorts(link().connectReport(), ports, capacity, triedPort);
}

KX_API int32_t KX_CALL KX_ListPorts(KX_PortReport *ports, int32_t capacity)
{
    return writePorts(kestlink::readerPortCandidates(), ports, capacity, listedPort);
}

KX_API int32_t KX_CALL KX_GetPortPath(int32_t index, char *path, int32_t capacity)
{
    if (refuseNull(path, "KX_GetPortPath"))
        return 0;
    const auto report = link().connectReport();
    if (index < 0 || static_cast<std::size_t>(index) >= report.size())
        return 0;
    const std::string &device = report[static_cast<std::size_t>(index)].path;
    // The path needs one byte more than its length for the terminator: a 12-character path needs
    // capacity 13.
    if (capacity < 0 || device.size() >= static_cast<std::size_t>(capacity))
        return 0;
    // Copies the terminator too.
    std::memcpy(path, device.c_str(), device.size() + 1);
    return 1;
}

KX_API int32_t KX_CALL KX_Close(void)
{
    link().close();
    return 1;
}

KX_API int32_t KX_CALL KX_GetLinkState(void)
{
    // Closed leaves the switch and shares the fallback return with any other value.
    switch (link().state()) {
    case kestlink::LinkState::Open: return KX_LINK_OPEN;
    case kestlink::LinkState::Lost: return KX_LINK_LOST;
    case kestlink::LinkState::Closed: break;
    }
    return KX_LINK_CLOSED;
}

KX_API int32_t KX_CALL KX_ReadData(uint16_t recordNumber, TagRecord *record)
{
    if (refuseNull(record, "KX_ReadData"))
        return 0;
    const auto number = kestlink::protocol::numberPayload(recordNumber);
    // fetch copies 31 bytes, the size the header's check fixes for TagRecord.
    return fetch(Command::ReadRecord, number, record, sizeof(TagRecord));
}

KX_API int32_t KX_CALL KX_DeleteAllData(void) { return run(Command::DeleteAll); }

KX_API int32_t KX_CALL KX_QueryNumber(uint16_t *count)
{
    if (refuseNull(count, "KX_QueryNumber"))
        return 0;
    Reply reply;
    // The count is read from the reply's whole frame, not its payload.
    if (!link().transact(Command::QueryCount, {}, reply))
        return 0;
    *count = kestlink::protocol::countFromReply(reply.frame());
    return 1;
}

KX_API int32_t KX_CALL KX_SetTime(const DeviceTime *time)
{
    if (refuseNull(time, "KX_SetTime"))
        return 0;
    std::uint8_t plain[7];
    // DeviceTime's size check holds it at 7 one-byte fields with no padding, so the copy takes
    // century to second in order.
    std::memcpy(plain, time, sizeof plain);
    return run(Command::SetTime, kestlink::protocol::clockPayload(plain));
}

KX_API int32_t KX_CALL KX_LoadCmpData(uint16_t entryNumber, const CompareEntry *entry)
{
    if (refuseNull(entry, "KX_LoadCmpData"))
        return 0;
    std::uint8_t card[16];
    // All 16 bytes go, zero-filled or not, as the entry's text needs no terminator.
    std::memcpy(card, entry->cardNumber, sizeof card);
    return run(Command::LoadCompare, kestlink::protocol::compareEntryPayload(entryNumber, card));
}

KX_API int32_t KX_CALL KX_DeleteCmpData(void) { return run(Command::DeleteCompare); }

KX_API int32_t KX_CALL KX_ReadCmpData(uint16_t entryNumber, uint8_t *out)
{
    if (refuseNull(out, "KX_ReadCmpData"))
        return 0;
    const auto number = kestlink::protocol::numberPayload(entryNumber);
    return fetch(Command::ReadCompare, number, out, KX_COMPARE_READBACK_SIZE);
}

KX_API int32_t KX_CALL KX_SetDomain(const uint8_t *domain, int32_t /*unused*/)
{
    if (refuseNull(domain, "KX_SetDomain"))
        return 0;
    // The second argument is ignored; exactly KX_DOMAIN_SIZE bytes of domain are sent.
    return run(Command::SetDomain, bytesOf<KX_DOMAIN_SIZE>(domain));
}

KX_API int32_t KX_CALL KX_GetDomain(uint8_t *out, uint16_t *length)
{
    if (refuseNull(out, "KX_GetDomain") || refuseNull(length, "KX_GetDomain"))
        return 0;
    // out must hold 23 bytes; length is written only after the fetch succeeded.
    if (!fetch(Command::GetDomain, {}, out, KX_DOMAIN_READBACK_SIZE))
        return 0;
    // The reader returns 23 bytes; the domain itself is the first 20.
    *length = KX_DOMAIN_SIZE;
    return 1;
}

KX_API int32_t KX_CALL KX_SetKey(const uint8_t *key)
{
    if (refuseNull(key, "KX_SetKey"))
        return 0;
    return run(Command::SetKey, bytesOf<KX_KEY_SIZE>(key));
}

KX_API int32_t KX_CALL KX_GetKey(uint8_t *out)
{
    if (refuseNull(out, "KX_GetKey"))
        return 0;
    // 15 bytes of the reply go to out, the same size KX_SetKey sends.
    return fetch(Command::GetKey, {}, out, KX_KEY_SIZE);
}

} // extern "C"
