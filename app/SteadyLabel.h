// SteadyLabel: keeps a one-line label's size from following its text, so that a new text repaints
// the label and nothing else: no new size hint, no layout run over the window. The label is put in
// a holder that takes its place in the layout and asks for one line of the label's font, as wide
// as a given widest text; the label is held at the holder's size.
#pragma once

#include <QString>

class QLabel;

// Puts label in a holder in its place in its parent's layout. widest: the text the holder's
// preferred width is measured on (an empty text leaves the width to the layout alone); the
// holder's minimum width is none, and a text wider than the label is cut at the right.
void keepLabelSize(QLabel *label, const QString &widest);
