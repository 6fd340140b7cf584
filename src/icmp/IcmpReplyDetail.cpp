#include "icmp/IcmpReplyDetail.h"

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
