// SteadyLabel: keeps a one-line label's size from following every new text, so that a new text
// repaints the label and nothing else: no new size hint, no layout run over the window. The label
// is put in a holder that takes its place in the layout and asks for one line of the label's font;
// its width is the layout's alone (a text is elided or cut to it), or the widest text shown so
// far, so that the window still widens to show a longer line whole, but only when one comes.
#pragma once

class QLabel;

enum class LabelWidth {
    FromLayout, // as wide as the layout gives, whatever the text
    WidestShown, // at least as wide as the widest text fitLabelText was told of
};

// Puts label in a holder in its place in its parent's layout.
void keepLabelSize(QLabel *label, LabelWidth width);

// Tells the holder of a label kept with WidestShown that its text changed: a text wider than any
// before widens the holder (one layout run); any other costs nothing more than its repaint.
void fitLabelText(QLabel *label);
