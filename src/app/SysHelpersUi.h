#pragma once

class QLabel;
class QLineEdit;

// INCstr on a control's text: the number it shows plus 1. Throws
// TConversionError (SysHelpers.h), leaving the text as it was, when the text
// holds no number.
void INCstr(QLabel *label);
void INCstr(QLineEdit *edit);
