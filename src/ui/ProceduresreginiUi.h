#pragma once

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

// The control operations of the preferences store (Proceduresregini), each with
// an explicit section or on CurrentSection. Stored forms, K being the key:
//   edit box               K = its text
//   check box, radio       K = its checked state (boolean)
//   combo box              K + "_Txt" = its text, K + "_NB" = number of items,
//                          K + "_N" + i = item i (i from 0)
//   window                 name + "_W", "_H" = size, name + "_T", "_L" = position
// A restore uses the control's present state as the default.

void SaveObject(const QString &section, const QString &key, const QLineEdit *edit);
void SaveObject(const QString &section, const QString &key, const QCheckBox *box);
void SaveObject(const QString &section, const QString &key, const QRadioButton *radio);
void SaveObject(const QString &section, const QString &key, const QComboBox *combo);
void SaveObject(const QString &key, const QLineEdit *edit);
void SaveObject(const QString &key, const QCheckBox *box);
void SaveObject(const QString &key, const QRadioButton *radio);
void SaveObject(const QString &key, const QComboBox *combo);

// Restoring a check box that changes state, or a radio button that becomes
// checked, behaves as a user click: its `clicked` handlers run, and so does an
// action bound to it. Restoring the state it already has runs nothing; a radio
// button restored to unchecked is unchecked quietly (its group may then have
// none checked). A combo box's stored items are appended to its list as they are
// (not emptied first, duplicates kept), then its text is set.
void RestoreObject(const QString &section, const QString &key, QLineEdit *edit);
void RestoreObject(const QString &section, const QString &key, QCheckBox *box);
void RestoreObject(const QString &section, const QString &key, QRadioButton *radio);
void RestoreObject(const QString &section, const QString &key, QComboBox *combo);
void RestoreObject(const QString &key, QLineEdit *edit);
void RestoreObject(const QString &key, QCheckBox *box);
void RestoreObject(const QString &key, QRadioButton *radio);
void RestoreObject(const QString &key, QComboBox *combo);

void SaveWindowsPref(const QString &section, const QString &name, const QWidget *window, bool saveSize,
                     bool savePosition);
void SaveWindowsPref(const QString &name, const QWidget *window, bool saveSize, bool savePosition);

// The position is restored only when both top and left are stored and neither
// is -666; otherwise the window is not moved and keeps its automatic placement
// (Qt::WA_Moved stays unset).
void RestoreWindowsPref(const QString &section, const QString &name, QWidget *window, bool restoreSize,
                        bool restorePosition);
void RestoreWindowsPref(const QString &name, QWidget *window, bool restoreSize, bool restorePosition);

namespace qvx {
// More stored combo box items than this are taken for a damaged count.
inline constexpr int MaxRestoredComboItems = 10000;
} // namespace qvx
