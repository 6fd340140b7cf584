#pragma once

#include <QString>

class QWidget;

// Names for assistive technologies (screen readers, voice control), given to
// the controls of a window once it is built, so that no tab names its
// controls one by one.
namespace qvx {

// A caption as it is spoken: without its mnemonic marks and without the
// colon that ends a label ("&Start" -> "Start", "Host / IP :" -> "Host / IP").
QString SpokenCaption(const QString &caption);

// Gives every control under `root` that has no accessible name one:
// - an input, a list or a value beside a caption label (to its left in the
//   same layout row) takes that caption, and the label becomes its buddy;
// - a picture takes the caption beside it;
// - a list, memo or page row without a caption takes the title of the group
//   box or the caption of the page that holds it, else its window's title;
// - a row of pages takes the caption of the page it is on.
// Names already given are kept. The object name of each control, the name
// scripts and tests find it by, is published as its accessible identifier
// where the toolkit has one.
void NameControls(QWidget *root);

} // namespace qvx
