#pragma once

// Ctrl-C on the command line: the first one asks the running engine to stop
// (it then ends cleanly and what was found is still printed); a second one
// ends the program at once, as usual.
namespace cli {

// Installs the handler; needs the application object.
void InstallInterrupt();
bool InterruptRequested();

} // namespace cli
