#pragma once
// Reading one field block as the description parser would, and the text
// line a field prints, for the field types' tests.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/descmessages.h"
#include "config/field.h"
#include "config/print.h"

namespace fieldfixture {

using Reader = std::function<std::unique_ptr<ConfigField>(FieldHost*, std::string_view, DescReader&)>;

// The field a reader makes of block (the attribute lines); rest is the
// keyword line after the keyword.  Messages of the reader go to messages
// when given.
template <class Field>
std::unique_ptr<Field> ReadBlock(const Reader& read, const std::string& rest, const std::string& block,
                                 std::vector<std::string>* messages = nullptr)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    std::fputs(block.c_str(), file.get());
    std::rewind(file.get());
    DescReader reader;
    InitDescReader(reader, 0, -1, 0);
    reader.File = file.get();
    FieldHost host;
    if (messages)
        SetDescMessageSink([&](const std::string& m) { messages->push_back(m); });
    std::unique_ptr<ConfigField> field = read(&host, rest, reader);
    SetDescMessageSink(nullptr);
    auto* f = dynamic_cast<Field*>(field.release());
    if (f)
        f->Parent = nullptr;
    return std::unique_ptr<Field>(f);
}

// The text of the printout line a field writes for a tree.
inline std::string PrintedLine(const ConfigField& f, const SNMPNode& tree)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    PrintContext context;
    context.Out = open_memstream(&buffer, &size);
    context.Y = 700;
    f.PrintoutProc(tree, context);
    std::fclose(context.Out);
    std::string text(buffer, size);
    std::free(buffer);
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(") ");
    return open == std::string::npos || close == std::string::npos ? text : text.substr(open + 1, close - open - 1);
}

}  // namespace fieldfixture
