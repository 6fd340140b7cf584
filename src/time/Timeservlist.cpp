#include "time/Timeservlist.h"

namespace Timeservlist {

const QStringList &TimeServers() {
    // Where the names come from. First, the servers of NIST's Internet Time
    // Service (its server list, tf.nist.gov/tf-cgi/servers.cgi, present and
    // earlier editions): NIST documents them as answering the Time protocol
    // (RFC 868) on port 37 beside Daytime and NTP. Its UT1 servers are left
    // out, as they give UT1 rather than UTC. Several of the older names have
    // since been retired by their hosts. Last, to make up the 66, the NTP
    // servers of other national time laboratories; they do not document the
    // Time protocol, so a run may find them refusing it.
    //
    // The first entry stands as an address (time-a-g.nist.gov) so that at
    // least one server can be reached without a working name resolution.
    static const QStringList servers = {
        // NIST, present list: Gaithersburg, Fort Collins (WWV), Boulder.
        QStringLiteral("129.6.15.28"),
        QStringLiteral("time-a-g.nist.gov"),
        QStringLiteral("time-b-g.nist.gov"),
        QStringLiteral("time-c-g.nist.gov"),
        QStringLiteral("time-d-g.nist.gov"),
        QStringLiteral("time-e-g.nist.gov"),
        QStringLiteral("time-a-wwv.nist.gov"),
        QStringLiteral("time-b-wwv.nist.gov"),
        QStringLiteral("time-c-wwv.nist.gov"),
        QStringLiteral("time-d-wwv.nist.gov"),
        QStringLiteral("time-e-wwv.nist.gov"),
        QStringLiteral("time-a-b.nist.gov"),
        QStringLiteral("time-b-b.nist.gov"),
        QStringLiteral("time-c-b.nist.gov"),
        QStringLiteral("time-d-b.nist.gov"),
        QStringLiteral("time-e-b.nist.gov"),
        QStringLiteral("time.nist.gov"),
        QStringLiteral("utcnist.colorado.edu"),
        QStringLiteral("utcnist2.colorado.edu"),
        // NIST, earlier editions.
        QStringLiteral("time-a.nist.gov"),
        QStringLiteral("time-b.nist.gov"),
        QStringLiteral("time-c.nist.gov"),
        QStringLiteral("time-d.nist.gov"),
        QStringLiteral("time-nw.nist.gov"),
        QStringLiteral("wwv.nist.gov"),
        QStringLiteral("time-a.timefreq.bldrdoc.gov"),
        QStringLiteral("time-b.timefreq.bldrdoc.gov"),
        QStringLiteral("time-c.timefreq.bldrdoc.gov"),
        QStringLiteral("nist1-ny.ustiming.org"),
        QStringLiteral("nist1-ny2.ustiming.org"),
        QStringLiteral("nist1-nj.ustiming.org"),
        QStringLiteral("nist1-nj2.ustiming.org"),
        QStringLiteral("nist1-pa.ustiming.org"),
        QStringLiteral("nist1-dc.ustiming.org"),
        QStringLiteral("nist1-atl.ustiming.org"),
        QStringLiteral("nist1-chi.ustiming.org"),
        QStringLiteral("nist1-lv.ustiming.org"),
        QStringLiteral("nist1-la.ustiming.org"),
        QStringLiteral("nist1-sj.ustiming.org"),
        QStringLiteral("nist1.aol-va.symmetricom.com"),
        QStringLiteral("nist1.aol-ca.symmetricom.com"),
        QStringLiteral("nist1.symmetricom.com"),
        QStringLiteral("nist1-macon.macon.ga.us"),
        QStringLiteral("nist1.columbiacountyga.gov"),
        QStringLiteral("wolfnisttime.com"),
        QStringLiteral("nist.time.nosc.us"),
        QStringLiteral("nist.netservicesgroup.com"),
        QStringLiteral("nisttime.carsoncity.k12.mi.us"),
        QStringLiteral("nist.expertsmi.com"),
        QStringLiteral("nist1-lnk.binary.net"),
        QStringLiteral("ntp-nist.ldsbc.edu"),
        QStringLiteral("nist-time-server.eoni.com"),
        // Other national time laboratories (NTP; Time protocol not documented).
        QStringLiteral("tick.usno.navy.mil"),
        QStringLiteral("tock.usno.navy.mil"),
        QStringLiteral("ntp2.usno.navy.mil"),
        QStringLiteral("time.nrc.ca"),
        QStringLiteral("time.chu.nrc.ca"),
        QStringLiteral("ptbtime1.ptb.de"),
        QStringLiteral("ptbtime2.ptb.de"),
        QStringLiteral("ptbtime3.ptb.de"),
        QStringLiteral("ntp1.npl.co.uk"),
        QStringLiteral("ntp2.npl.co.uk"),
        QStringLiteral("ntp.metas.ch"),
        QStringLiteral("ntp1.inrim.it"),
        QStringLiteral("ntp2.inrim.it"),
        QStringLiteral("ntp.nict.jp"),
    };
    return servers;
}

} // namespace Timeservlist
