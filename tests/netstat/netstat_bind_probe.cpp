// Binds QVX_NetStat the way the program does (from its own directory, then
// the usual search) and prints what it bound: "loaded=<0|1> missing=<n>
// path=<file the library was loaded from> init=<failure class of INITDATA>".
#include "netstat/Usenetstatdll.h"

#include <cstdio>
#include <dlfcn.h>

int main() {
    namespace U = Usenetstatdll;
    if (!U::LoadAllNetStatFunctions())
        return 1;
    Dl_info info{};
    const char *path = "";
    if (U::INITDATA && dladdr(reinterpret_cast<const void *>(U::INITDATA), &info) && info.dli_fname)
        path = info.dli_fname;
    int initFailure = -1;
    if (U::INITDATA && U::GetNetStatError && U::FREEDATA) {
        U::INITDATA();
        initFailure = U::GetNetStatError(nullptr, 0);
        U::FREEDATA();
    }
    std::printf("loaded=%d missing=%d path=%s init=%d\n", U::NetStatLibraryLoaded() ? 1 : 0,
                static_cast<int>(U::MissingNetStatExports().size()), path, initFailure);
    return 0;
}
