#pragma once

class TForm1;

namespace qvx {

// The main window's menu bar (File, Options, Windows, Information) and the
// tray's pop-up menu, built from the window's actions and the table of tools.
void BuildMainMenu(TForm1 *form);

} // namespace qvx
