#pragma once

#include <QString>

class QComboBox;
class TForm1;
class TStatusBar;
enum class TTool;

namespace qvx::query {

// The host a query tool's worker connects to: the text of `serverBox`, or,
// when the tool's "Use DNS Cache" option is on, the address that the DNS cache
// gives for it (shown in the resolved panel). Empty when the run must not go
// on: the name was not found, or Stop was pressed while the cache looked it
// up; the status panel then says which. `toolWord` is "Finger" or "Whois".
QString ResolveServer(TForm1 *form, TTool tool, const QString &toolWord, QComboBox *serverBox,
                      TStatusBar *statusBar);

} // namespace qvx::query
