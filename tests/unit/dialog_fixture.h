#pragma once
// A model dialog built from description text, and filled from
// configuration text, for the field types' tests.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/descmessages.h"
#include "config/dialog.h"

namespace dialogfixture {

struct Built {
    std::unique_ptr<ConfigDialog> dialog;
    std::vector<std::string> messages;
    std::vector<ConfigField*> fields;  // top-level fields in dialog order, frames left out
};

// A dialog of the body, which follows a version line and one section; the
// reader's messages are collected.
inline Built Build(const std::string& body, bool hex = false)
{
    char pattern[] = "/tmp/ortel-dialogXXXXXX.DSC";
    const int fd = mkstemps(pattern, 4);
    ::close(fd);
    std::ofstream(pattern, std::ios::binary) << "VERSION \"R 1.0\" English\nSECTION s, c\n" << body;
    Built b;
    SetDescMessageSink([&](const std::string& m) { b.messages.push_back(m); });
    b.dialog = Create_Config_Dialog(pattern, -1, 0, false, hex, nullptr);
    SetDescMessageSink(nullptr);
    std::remove(pattern);
    ForEachTopField(*b.dialog, [&](ConfigField& f) {
        if (f.Type != CfgFrameField)
            b.fields.push_back(&f);
    });
    return b;
}

// Fills the dialog with configuration text; messages of the fill are
// collected too.
inline void Fill(Built& b, const std::string& text, bool hex = false)
{
    auto tree = std::make_unique<SNMPNode>();
    ParseSNMPText(text, *tree, hex);
    SetDescMessageSink([&](const std::string& m) { b.messages.push_back(m); });
    Fill_Config_Dialog(*b.dialog, std::move(tree));
    SetDescMessageSink(nullptr);
}

// The text form of the dialog's tree.
inline std::string TreeText(const Built& b, bool hex = false)
{
    std::string text;
    if (b.dialog->SNMPTree)
        SNMPTreeToString(text, *b.dialog->SNMPTree, "\n", hex);
    return text;
}

}  // namespace dialogfixture
