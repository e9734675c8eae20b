#pragma once
// The help source text and its compiler into the help file format
// (help.h).  The build compiles share/help/ortelcraft.en.txt with the tool
// ortel-helpc.
//
// Source format, line by line:
//   # ...              a comment (only in the first column)
//   @topic NAME        starts a topic; NAME is its link target ({lnkNAME})
//   @target NAME       a further link target of the current topic
//   @contents TITLE    the topic's entry on the contents page (file order)
//   @keyword WORD      an entry on the index page (sorted without regard
//                      to case); a topic may have several
//   @@...  @#...       a text line that begins with '@' or '#'
//   any other line     a line of the current topic's text, in the help
//                      markup: {bmc bullet.bmp}, {fnt!} (style character),
//                      {lnkNAME} (ends a link); leading and trailing empty
//                      lines of a topic are dropped
// The compiler refuses text before the first topic, unknown directives,
// a link target named twice, markup that is not closed on its line or that
// is none of bmc, fnt and lnk, a link to a name that no topic has, a topic
// that has neither a contents nor an index entry (a link to it could not
// find its title), and lines of 2000 characters or more.
#include <string>
#include <string_view>
#include <vector>

struct HelpTopic {
    int line = 0;  // of its @topic line
    std::vector<std::string> targets;
    std::vector<std::string> contents;
    std::vector<std::string> keywords;
    std::string text;
};

// Parses and checks a source text.  Each error is "LINE: message".
bool ParseHelpSource(std::string_view source, std::vector<HelpTopic>& topics,
                     std::vector<std::string>& errors);

// The help file for the topics: link targets in source order, contents in
// source order, keywords sorted without regard to case; names are stored
// once, each topic's text once.
std::string BuildHelpImage(const std::vector<HelpTopic>& topics);
