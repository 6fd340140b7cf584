#pragma once

#include "platform/icmp/IcmpApi.h"

#include <QString>
#include <QStringList>

// The echo service library, bound at run time. It is looked for by full path
// beside the program first (a build tree), then in the installed run-time
// libraries' folder relative to the program, then by name through the
// loader's own search. A program given CAP_NET_RAW runs in secure mode, where
// the loader ignores LD_LIBRARY_PATH and any $ORIGIN outside the system's
// library folders; the full paths still work then, but only for a library
// that root owns and nobody else can write, so that the right granted to the
// program is not handed to whoever can replace a file beside it.
// Throws TICMPException when the library or one of its entry points is missing.
class TIcmpLibrary final {
public:
    TIcmpLibrary();
    ~TIcmpLibrary();
    Q_DISABLE_COPY_MOVE(TIcmpLibrary)

    static QString FileName();
    // The directory of the running program, from the kernel's own record.
    static QString ProgramDirectory();
    static QString ProgramPath();
    // Where the library is looked for by full path, in that order.
    static QStringList ProgramLibraryDirectories();

    QString LoadedFrom() const { return m_loadedFrom; }

    QvxIcmpCreateFileFn CreateFile = nullptr;
    QvxIcmpCloseHandleFn CloseHandle = nullptr;
    QvxIcmpSendEchoFn SendEcho = nullptr;
    // The IPv6 entry points of our own (the handle is closed by CloseHandle).
    QvxIcmpCreateFileFn CreateFile6 = nullptr;
    QvxIcmp6SendEchoFn SendEcho6 = nullptr;
    QvxIcmp6SendEchoAllFn SendEchoAll6 = nullptr;

private:
    // The library in a directory; in secure mode only a file that root owns
    // and nobody else may write, else *refusal (when given) says why.
    void *OpenFrom(const QString &directory, QString *refusal);

    void *m_module = nullptr;
    QString m_loadedFrom;
};
