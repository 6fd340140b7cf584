#pragma once

#include "core/BuildInfo.h"

// Where the program points its users: the support address and the web pages.
// They sit on a reserved example domain until the project has one of its own.
namespace qvx::product {

inline constexpr char kAppId[] = QVX_APP_ID;
// The installed run-time libraries' folder, relative to the program's.
inline constexpr char kLibraryDirFromProgram[] = QVX_LIBRARY_DIR_FROM_PROGRAM;
inline constexpr char kSupportAddress[] = "support@quorvix.example";
inline constexpr char kMakerHome[] = "https://www.corvalent.example/";
inline constexpr char kProductHome[] = "https://www.quorvix.example/";
inline constexpr char kDownloadPage[] = "https://www.quorvix.example/download/";
inline constexpr char kSupportSubject[] = "About Quorvix (Support)";

} // namespace qvx::product
