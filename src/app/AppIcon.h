#pragma once

#include <QIcon>

namespace qvx {

// The application's icon: the one the desktop's icon theme has under the
// application's identifier (installed with the program), else the copy built
// into the program.
QIcon AppIcon();
// The built-in copy alone.
QIcon BuiltInAppIcon();

} // namespace qvx
