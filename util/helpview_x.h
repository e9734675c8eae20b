#pragma once
// The help viewer on the screen: the text dialog "TextDialog", which shows
// one topic of the help file as rows of labels with clickable links, and the
// help dialog "HelpDialog", a notebook with the contents, the index and a
// search over the contents topics.  Both are built on first use, kept (in
// one viewer object, util/dialogs.h), and modeless.
#include <Xm/Xm.h>

#include <string>

// Shows a topic (its text in the help markup) in the text dialog, titled by
// title.  A link to a name that the help file does not have writes
// "Link NAME not found" to standard output.
void ShowHelpText(const std::string& title, const std::string& text);

// Opens the help dialog on the contents page.
void Start_Help_Dialog();
