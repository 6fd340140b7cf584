#pragma once

#include <QIcon>

namespace qvx {

// The application image list, addressed by the indices the tools use: 0 a
// server that answers, 1 an address range, 11/15/16 the blue, green and red
// ping pictures, 17 Clear, 20 the start of a watching tool, 21 Start, 22 Stop,
// 25 Set Time, 34/35 a server that stopped answering (below and at the
// notification threshold). Other indices give an empty icon.
QIcon Glyph(int index);

} // namespace qvx
