#include "icmp/IcmpReplyDetail.h"

#include "icmp/IcmpAddress.h"
#include "net/WsocketResolve.h"

#include <cstring>

qint64 RoundTripMicroseconds(const QvxIcmpEchoReply &reply) {
    return qint64(reply.RoundTripTime) * 1000 + qint64(QVX_ICMP_DETAIL_MICROS(reply.Detail));
}

TIcmpTypeCode IcmpTypeCode(const QvxIcmpEchoReply &reply) {
    if (reply.Address == 0)
        return {};
    const int code = int(QVX_ICMP_DETAIL_CODE(reply.Detail));
    switch (reply.Status) {
    case QVX_ICMP_SUCCESS:
        return {0, 0}; // echo reply (RFC 792)
    case QVX_ICMP_DEST_NET_UNREACHABLE:
    case QVX_ICMP_DEST_HOST_UNREACHABLE:
    case QVX_ICMP_DEST_PROT_UNREACHABLE:
    case QVX_ICMP_DEST_PORT_UNREACHABLE:
    case QVX_ICMP_PACKET_TOO_BIG:
        return {3, code}; // destination unreachable
    case QVX_ICMP_TTL_EXPIRED_TRANSIT:
    case QVX_ICMP_TTL_EXPIRED_REASSEMBLY:
        return {11, code}; // time exceeded
    case QVX_ICMP_PARAMETER_PROBLEM:
        return {12, code};
    default:
        return {};
    }
}

TIcmpAnswer AnswerOf(const QvxIcmpEchoReply &reply, quint32 target) {
    TIcmpAnswer answer;
    answer.Status = reply.Status;
    answer.RoundTripTime = reply.RoundTripTime;
    answer.RoundTripUs = RoundTripMicroseconds(reply);
    answer.DataSize = reply.DataSize;
    answer.HopLimit = reply.Options.Ttl;
    if (reply.Address != 0) {
        answer.From = DottedAddress(reply.Address);
        answer.FromTarget = reply.Address == target;
        const TIcmpTypeCode kind = IcmpTypeCode(reply);
        answer.Type = kind.Type;
        answer.Code = kind.Code;
    }
    return answer;
}

TIcmpAnswer AnswerOf(const QvxIcmp6EchoReply &reply, const sockaddr_in6 &target) {
    TIcmpAnswer answer;
    answer.IPv6 = true;
    answer.Status = reply.Status;
    answer.RoundTripTime = reply.RoundTripTime;
    answer.RoundTripUs = qint64(reply.RoundTripTime) * 1000 + qMin<qint64>(reply.Micros, 999);
    answer.DataSize = reply.DataSize;
    answer.HopLimit = reply.HopLimit;
    answer.Mtu = reply.Mtu;
    in6_addr from{};
    std::memcpy(&from, reply.Address, sizeof from);
    if (reply.Type != 0 && !IN6_IS_ADDR_UNSPECIFIED(&from)) {
        sockaddr_in6 sender{};
        sender.sin6_family = AF_INET6;
        sender.sin6_addr = from;
        sender.sin6_scope_id = reply.ScopeId;
        answer.From =
            AddressText(TSocketAddress::FromRaw(reinterpret_cast<const sockaddr *>(&sender), sizeof sender));
        answer.FromTarget = IN6_ARE_ADDR_EQUAL(&from, &target.sin6_addr);
        answer.Type = reply.Type;
        answer.Code = reply.Code;
    }
    return answer;
}
