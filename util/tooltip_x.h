#pragma once
// Widgets made by the thousand.
#include <Xm/Xm.h>

// The toolkit gives every primitive and gadget it makes a tool-tip record,
// with a tip or without one, and keeps these records in the table where it
// looks up the traits of every widget class: each widget made or shown
// afterwards looks further through it, so that making thousands of widgets
// takes time that grows with the square of their number.  This drops the
// widget's record when it holds no tip; the widget shows no tip either way,
// and setting a tip later gives it a record again.
void ForgetEmptyToolTip(Widget w);

// The same for a widget and everything under it, its pop-up children (the
// menus of option menus) included: for a tree made at once.
void ForgetEmptyToolTips(Widget root);
