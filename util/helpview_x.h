#pragma once
// The help viewer on the screen: the text dialog "TextDialog", which shows
// one topic of the help file as rows of labels with clickable links, and the
// help dialog "HelpDialog", a notebook with the contents, the index and a
// search over the contents topics.  Both are built on first use, kept, and
// modeless.
#include <Xm/Xm.h>

#include <string>

// Shows a topic (its text in the help markup) in the text dialog, titled by
// title.  A link to a name that the help file does not have writes
// "Link NAME not found" to standard output.
void ShowHelpText(const std::string& title, const std::string& text);

// Opens the help dialog on the contents page.
void Start_Help_Dialog();

// For tests: the dialogs' forms ("TextDialog_Form", "HelpDialog_Form"), or
// nullptr before they are built; the labels' container of the topic shown.
Widget HelpTextForm();
Widget HelpTextContainer();
Widget HelpDialogForm();
// The current page of the help dialog: 1 contents, 2 index, 3 search.
int HelpDialogPage();

// Closes the help and topic dialogs and forgets the topic shown, the page
// and the search's word list, as at start (the widgets stay made).
void ResetHelpViewer();
