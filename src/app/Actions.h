#pragma once

#include <span>

namespace qvx {

// One command of the main window's action list. An option is a checkable
// action; `checked` is its state before the settings are applied.
struct TActionDef {
    const char *name;
    const char *category;
    const char *caption;
    bool checkable;
    bool checked;
};

// Every action of the main window, grouped by category.
std::span<const TActionDef> ActionTable();

} // namespace qvx
