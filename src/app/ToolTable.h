#pragma once

#include "ui/Tool.h"

#include <span>

class QWidget;
class TToolHost;

// One export action of a tool: the result view it writes (by object name, a
// memo or a list of the tool's tab) and the file name the save dialog proposes.
struct TExportRow {
    const char *action = nullptr; // null: no export
    const char *source = nullptr;
    const char *fileName = nullptr;
};

// One row per tool: what the window, the controller, the options dialog and
// the settings need to know of it. Adding a tool is one row here and its own
// classes (engine, worker, tab).
struct TToolRow {
    TTool tool;
    const char *caption;               // the tab's caption, with its accelerator
    const char *title;                 // the tool's name in the Windows menu and in the component list
    const char *sheet;                 // object name of the tab page
    const char *windowsEntry;          // object name of its Windows menu entry
    const char *componentKey;          // its name in the stored component list ("Show " + index)
    bool threaded;                     // runs on a worker, with a slot in the running-thread registry
    const char *runningWord;           // its word in the caption while it runs; null for main-thread tools
    const char *slotName;              // its slot in the running-thread registry; null for main-thread tools
    const char *optionsMenu;           // title of its own submenu of "Options", or null
    TExportRow exports[2];             // its export actions
    const char *section;               // its settings section
    QWidget *(*make)(TToolHost *host); // builds the tab
};

// The tools in the order of the window's tabs.
std::span<const TToolRow> ToolTable();
const TToolRow &ToolRow(TTool tool);
// True for a tool that runs on a worker.
bool IsThreaded(TTool tool);
// The position of a tool's tab in the window (and of its component entry).
int TabIndex(TTool tool);
