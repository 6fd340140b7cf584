#pragma once

#include "core/PrefIniFile.h"
#include "core/PrefUserStore.h"

#include <QString>

// The preferences store: typed values in named sections, kept in the ini file
// beside the program (TOINI), in the per-user store (TOREG), or in both, and
// read from one of them. Main thread only. Call order: OpenPref, reads and
// writes (setting CurrentSection between groups), ClosePref, which writes the
// changes to the files.

extern QString CurrentSection;  // "Save": the section of the calls without one
extern bool TOINI;              // true: the ini back end is active
extern bool TOREG;              // false: the per-user store is active
extern bool ProrityToINI;       // true: with both active, reads come from the ini file
extern QString REGCompanyName;  // empty: vendor part of the per-user key path
extern TPrefIniFile *INIFile;   // open ini back end, or null
extern TPrefUserStore *REGFile; // open per-user back end, or null

// Opens the active back ends (creating the per-user key if needed).
void OpenPref();
// Writes the changes to the files and frees the back ends. A file that cannot be
// written keeps its previous content; false reports that.
bool ClosePref();

void WritePref(const QString &section, const QString &key, const QString &value);
void WritePref(const QString &section, const QString &key, const char *value);
void WritePref(const QString &section, const QString &key, int value);
void WritePref(const QString &section, const QString &key, bool value);
void WritePref(const QString &key, const QString &value);
void WritePref(const QString &key, const char *value);
void WritePref(const QString &key, int value);
void WritePref(const QString &key, bool value);

QString GetReadPref(const QString &section, const QString &key, const QString &def);
QString GetReadPref(const QString &section, const QString &key, const char *def);
int GetReadPref(const QString &section, const QString &key, int def);
bool GetReadPref(const QString &section, const QString &key, bool def);
QString GetReadPref(const QString &key, const QString &def);
QString GetReadPref(const QString &key, const char *def);
int GetReadPref(const QString &key, int def);
bool GetReadPref(const QString &key, bool def);

// The program's file name without its directory, cut before its first "." (the
// whole name when it has none): "QVX" for /usr/bin/QVX and for QVX.exe.
QString PrefProgramName();
// "Software\" + REGCompanyName + "\" + program name ("Software\" + program name
// without a company).
QString PrefRegistryKey();
// The program's path with its extension (the part of the file name from its
// last ".") replaced by ".ini", or ".ini" appended when it has none.
QString PrefIniFilePath();
// The per-user store file of PrefRegistryKey().
QString PrefStoreFilePath();

namespace qvx {
// The program file the store is named after (tests point it elsewhere); an empty
// path brings back the running program's own.
void SetPrefProgramFile(const QString &path);
} // namespace qvx
