#pragma once

#include "app/ToolTable.h"

#include <QString>

#include <span>
#include <vector>

class QWidget;

namespace qvx::settings {

// The form in which a value is kept: edit-box text, a number, a check state, a
// combo box with its history, or the main window's size and position.
enum class Kind { String, Integer, Boolean, Combo, Window };

// The window that holds the control.
enum class Home { Main, Options };

// The two windows whose controls carry every setting.
struct Windows {
    QWidget *main = nullptr;
    QWidget *options = nullptr;

    // A control by object name; null when the window has no such control.
    QWidget *Control(Home home, const char *name) const;
};

struct Entry;
// A value whose stored form is more than one control's (a list, an index, a
// choice with a fall-back) is read and written by a small function of its own.
using SpecialFn = void (*)(const Windows &, const Entry &);

// One stored value. `designed` is the value the control has before the restore,
// which is also what a missing value leaves it at: for a check box "1" or "0".
struct Entry {
    const char *section;
    const char *key;
    Kind kind;
    const char *designed;
    Home home;
    const char *control; // object name; null for the main window itself
    const char *action;  // the bound main-window action, or null
    SpecialFn load = nullptr;
    SpecialFn save = nullptr;
};

// Every stored value in the order in which the save writes them.
std::span<const Entry> Catalogue();
// The same values in the order in which the restore reads them.
std::vector<const Entry *> RestoreOrder();
// The entry of a section and key, or null.
const Entry *Find(const QString &section, const QString &key);

// Items of the component list, one per tool in tab order, index i being
// stored as "Show " + i.
inline constexpr int ComponentCount = ToolCount;
QString ComponentName(int index);
QString ComponentKey(int index);

// Restores every setting into the controls, replaying the handler of each
// option whose state changes, and saves them all; both open and close the
// per-user store once.
void LoadAllSettings(const Windows &windows);
void SaveAllSettings(const Windows &windows);

} // namespace qvx::settings
