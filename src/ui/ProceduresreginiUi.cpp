#include "ui/ProceduresreginiUi.h"

#include "core/Proceduresregini.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Takes the new state as a click gives it: through click() so that the
// handlers see a real click (whatever they then do to the state stands). A
// disabled control ignores clicks, so there the state is set and the click
// announced by hand.
void ClickTo(QAbstractButton *button, bool checked) {
    const auto *box = qobject_cast<QCheckBox *>(button);
    if (button->isEnabled() && !(box && box->isTristate())) {
        button->click();
        return;
    }
    button->setChecked(checked);
    Q_EMIT button->clicked(checked);
}

// Clears a radio button without a click: an exclusive group refuses to lose its
// checked button, so exclusivity is lifted for that moment.
void UncheckQuietly(QRadioButton *radio) {
    QButtonGroup *group = radio->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = radio->autoExclusive();
    if (groupExclusive)
        group->setExclusive(false);
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

QString Item(const QString &key, int i) {
    return key + QLatin1String("_N") + QString::number(i);
}

} // namespace

void SaveObject(const QString &section, const QString &key, const QLineEdit *edit) {
    WritePref(section, key, edit->text());
}

void SaveObject(const QString &section, const QString &key, const QCheckBox *box) {
    WritePref(section, key, box->isChecked());
}

void SaveObject(const QString &section, const QString &key, const QRadioButton *radio) {
    WritePref(section, key, radio->isChecked());
}

void SaveObject(const QString &section, const QString &key, const QComboBox *combo) {
    WritePref(section, key + QLatin1String("_Txt"), combo->currentText());
    WritePref(section, key + QLatin1String("_NB"), combo->count());
    for (int i = 0; i < combo->count(); ++i)
        WritePref(section, Item(key, i), combo->itemText(i));
}

void SaveObject(const QString &key, const QLineEdit *edit) {
    SaveObject(CurrentSection, key, edit);
}
void SaveObject(const QString &key, const QCheckBox *box) {
    SaveObject(CurrentSection, key, box);
}
void SaveObject(const QString &key, const QRadioButton *radio) {
    SaveObject(CurrentSection, key, radio);
}
void SaveObject(const QString &key, const QComboBox *combo) {
    SaveObject(CurrentSection, key, combo);
}

void RestoreObject(const QString &section, const QString &key, QLineEdit *edit) {
    edit->setText(GetReadPref(section, key, edit->text()));
}

void RestoreObject(const QString &section, const QString &key, QCheckBox *box) {
    const bool checked = GetReadPref(section, key, box->isChecked());
    if (checked != box->isChecked())
        ClickTo(box, checked);
}

void RestoreObject(const QString &section, const QString &key, QRadioButton *radio) {
    const bool checked = GetReadPref(section, key, radio->isChecked());
    if (checked == radio->isChecked())
        return;
    if (checked)
        ClickTo(radio, true);
    else
        UncheckQuietly(radio);
}

void RestoreObject(const QString &section, const QString &key, QComboBox *combo) {
    const int count =
        qBound(0, GetReadPref(section, key + QLatin1String("_NB"), 0), qvx::MaxRestoredComboItems);
    for (int i = 0; i < count; ++i)
        combo->addItem(GetReadPref(section, Item(key, i), QString()));
    const QString text = GetReadPref(section, key + QLatin1String("_Txt"), combo->currentText());
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentText(text);
}

void RestoreObject(const QString &key, QLineEdit *edit) {
    RestoreObject(CurrentSection, key, edit);
}
void RestoreObject(const QString &key, QCheckBox *box) {
    RestoreObject(CurrentSection, key, box);
}
void RestoreObject(const QString &key, QRadioButton *radio) {
    RestoreObject(CurrentSection, key, radio);
}
void RestoreObject(const QString &key, QComboBox *combo) {
    RestoreObject(CurrentSection, key, combo);
}

void SaveWindowsPref(const QString &section, const QString &name, const QWidget *window, bool saveSize,
                     bool savePosition) {
    if (saveSize) {
        WritePref(section, name + QLatin1String("_W"), window->width());
        WritePref(section, name + QLatin1String("_H"), window->height());
    }
    if (savePosition) {
        WritePref(section, name + QLatin1String("_T"), window->y());
        WritePref(section, name + QLatin1String("_L"), window->x());
    }
}

void SaveWindowsPref(const QString &name, const QWidget *window, bool saveSize, bool savePosition) {
    SaveWindowsPref(CurrentSection, name, window, saveSize, savePosition);
}

void RestoreWindowsPref(const QString &section, const QString &name, QWidget *window, bool restoreSize,
                        bool restorePosition) {
    constexpr int Missing = -666;
    if (restoreSize) {
        const int width = GetReadPref(section, name + QLatin1String("_W"), window->width());
        const int height = GetReadPref(section, name + QLatin1String("_H"), window->height());
        window->resize(width, height);
    }
    if (restorePosition) {
        const int top = GetReadPref(section, name + QLatin1String("_T"), Missing);
        const int left = GetReadPref(section, name + QLatin1String("_L"), Missing);
        if (top != Missing && left != Missing)
            window->move(left, top);
    }
}

void RestoreWindowsPref(const QString &name, QWidget *window, bool restoreSize, bool restorePosition) {
    RestoreWindowsPref(CurrentSection, name, window, restoreSize, restorePosition);
}
