#include "config/field.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "util/format_check.h"
#include "util/help.h"
#include "util/items.h"

namespace {

FieldViewFactory& ViewFactory()
{
    static FieldViewFactory factory;
    return factory;
}

DescMessageSink& MessageSink()
{
    static DescMessageSink sink;
    return sink;
}

ShowHelpTextHook& HelpHook()
{
    static ShowHelpTextHook hook;
    return hook;
}

}  // namespace

void SetFieldViewFactory(FieldViewFactory factory)
{
    ViewFactory() = std::move(factory);
}

const FieldViewFactory& CurrentFieldViewFactory()
{
    return ViewFactory();
}

void SetDescMessageSink(DescMessageSink sink)
{
    MessageSink() = std::move(sink);
}

namespace {

// To the installed sink, else to the stream.
void EmitDescText(const std::string& text, std::FILE* stream)
{
    if (MessageSink()) {
        MessageSink()(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
    }
}

}  // namespace

void DescMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    EmitDescText(text, stdout);
}

void DescError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    EmitDescText(text, stderr);
}

void SetShowHelpTextHook(ShowHelpTextHook hook)
{
    HelpHook() = std::move(hook);
}

const ShowHelpTextHook& CurrentShowHelpTextHook()
{
    return HelpHook();
}

// ---- The field -----------------------------------------------------------------------

ConfigField::~ConfigField() = default;

void ConfigField::RealizeProc()
{
    if (ViewFactory() && !View)
        View = ViewFactory()(*this);
}

void ConfigField::PrintProc(const SNMPNode& tree)
{
    filled_ = HasId() ? GetSNMPValue(tree, SNMPId) : std::nullopt;
    changed_ = false;
    Show(tree);
    Refresh();
}

void ConfigField::ResetProc()
{
    changed_ = true;
    Reset();
    Refresh();
}

void ConfigField::WriteProc(SNMPNode& tree)
{
    if (!changed_ && filled_) {
        PutSNMPTree(tree, std::string_view(*filled_), SNMPId);
        return;
    }
    Store(tree);
}

void ConfigField::WriteActProc(std::string_view text)
{
    if (WriteAct(text))
        changed_ = true;
    Refresh();
}

bool ConfigField::UserEdit(std::string_view shown)
{
    if (!Edit(shown))
        return false;
    changed_ = true;
    Refresh();
    return true;
}

void ConfigField::ReconfigProc(int width)
{
    if (View)
        View->Reconfig(width);
}

bool ConfigField::GetItemValsProc(const std::vector<std::string>*& values, const std::vector<std::string>*& texts) const
{
    values = nullptr;
    texts = nullptr;
    return false;
}

void ConfigField::GetAlignProc(int& first, int& second) const
{
    if (View)
        View->GetAlign(first, second);
}

void ConfigField::SetAlignProc(int first, int second)
{
    if (View)
        View->SetAlign(first, second);
}

ConfigField& AppendField(FieldList& list, std::unique_ptr<ConfigField> field)
{
    ConfigField& f = *field;
    f.Prev = list.empty() ? nullptr : list.back().get();
    f.Next = nullptr;
    if (f.Prev)
        f.Prev->Next = &f;
    list.push_back(std::move(field));
    return f;
}

void ReadFieldId(std::string_view rest, SNMPid& id, bool hexIds)
{
    id.fill(0);
    if (IsBlank(rest) || ReadSNMPid(rest, id, hexIds) < 0)
        id.fill(0);
}

std::unique_ptr<ConfigField> CreateConfigField()
{
    return std::make_unique<ConfigField>();
}

bool ParseConfigField(ConfigField& field, std::string_view keyword, std::string_view rest)
{
    if (EqualNoCase(keyword, "ALIAS")) {
        std::string name;
        if (SepSymItem(name, rest, nullptr))
            field.AliasName = name;
        return true;
    }
    if (EqualNoCase(keyword, "MULTICFG")) {
        int flag;
        if (SepBool(flag, rest))
            field.MultiCfg = flag != 0;
        return true;
    }
    return false;
}

void ReadFieldBlock(DescReader& reader, ConfigField& field, const char* tag, const FieldAttributeReader& attribute)
{
    std::string line, keyword;
    for (;;) {
        ReadDescLine(reader, line);
        std::string_view cursor = line;
        if (!SepSymItem(keyword, cursor, nullptr))
            continue;
        int number = 0;
        if (EqualNoCase(keyword, "DESCRIPTION")) {
            SepSymItem(field.Description, cursor, &reader.StrTab);
            SepSeparator(cursor);
            SepSymItem(field.PrintName, cursor, &reader.StrTab);
            TraceItem(field.Description);
        } else if (EqualNoCase(keyword, "HELP_ID")) {
            if (SepInt(number, cursor))
                field.HelpId = number;
        } else if (attribute(keyword, cursor) || ParseConfigField(field, keyword, cursor)) {
        } else if (IsBlockKeyword(reader, keyword)) {
            return;
        } else {
            DescMessage("%s ?%s? %s\n", keyword.c_str(), tag, line.c_str());
        }
    }
}

void SkipFieldBlock(DescReader& reader)
{
    std::string line, keyword;
    for (;;) {
        ReadDescLine(reader, line);
        std::string_view cursor = line;
        SepSymItem(keyword, cursor, nullptr);
        if (IsBlockKeyword(reader, keyword))
            return;
    }
}

// ---- Placement ------------------------------------------------------------------------

// A field joins the tail of its list.  In a shown dialog it is also placed:
// rows start at position 1; a full-width field ends at base - 1, a
// half-width one at (base - 1) / 2, and a second half-width field fills the
// rest of its row; each row is attached below the last shown row with
// offset 3.  Hidden fields are counted but never managed, and nothing is
// attached to them.
int AttachField(FieldList& list, std::unique_ptr<ConfigField> field, int& halfState, bool layout, int base,
                int pixelWidth, bool attachBottom)
{
    const int count = static_cast<int>(list.size()) + 1;
    ConfigField* last = nullptr;
    ConfigField* beforeLast = nullptr;
    for (const auto& f : list) {
        if (f->Hidden)
            continue;
        beforeLast = last;
        last = f.get();
    }
    ConfigField* oldTail = list.empty() ? nullptr : list.back().get();
    ConfigField& f = AppendField(list, std::move(field));
    if (!layout)
        return count;

    int right = base - 1;
    if (attachBottom && oldTail)
        oldTail->Placement.bottom = {};

    FieldPlacement& p = f.Placement;
    p = {};
    p.planned = true;
    const Attachment formTop{Attachment::ToForm, 0, 3, nullptr};
    auto below = [](const ConfigField* other) { return Attachment{Attachment::ToField, 0, 3, other}; };
    if (f.Arrange == 1) {
        right /= 2;
        if (last && last->Arrange == 1 && halfState != 0) {
            p.left = {Attachment::AtPosition, right, 0, nullptr};
            p.right = {Attachment::AtPosition, 2 * right, 0, nullptr};
            p.top = beforeLast ? below(beforeLast) : formTop;
            halfState = 0;
        } else {
            p.left = {Attachment::AtPosition, 1, 0, nullptr};
            p.right = {Attachment::AtPosition, right, 0, nullptr};
            if (last && last->Arrange != 1)
                p.top = below(last);
            else if (last && beforeLast)
                p.top = below(beforeLast);
            else
                p.top = formTop;
            halfState = 1;
        }
    } else {
        p.left = {Attachment::AtPosition, 1, 0, nullptr};
        p.right = {Attachment::AtPosition, right, 0, nullptr};
        p.top = last ? below(last) : formTop;
    }
    if (attachBottom)
        p.bottom = {Attachment::ToForm, 0, 3, nullptr};
    p.managed = !f.Hidden;
    p.width = pixelWidth * right / 100;
    f.ReconfigProc(p.width);
    return count;
}

void AlignFields(FieldList& list)
{
    int first = 0, second = 0;
    for (const auto& f : list)
        f->GetAlignProc(first, second);
    for (const auto& f : list)
        f->SetAlignProc(first, second);
}

// ---- Help key ---------------------------------------------------------------------------

bool KeyHelpHandler(const ConfigField& field, unsigned long keysym)
{
    constexpr unsigned long kHelp = 0xff6a, kF1 = 0xffbe, kKpF1 = 0xff91;
    if (keysym != kHelp && keysym != kF1 && keysym != kKpF1)
        return false;
    if (field.HelpId < 0)
        return true;
    const std::string name = "IDH_CFGHELP_" + std::to_string(field.HelpId);
    for (const HelpLink& link : LabLinks) {
        if (link.Name && strcasecmp(link.Name, name.c_str()) == 0) {
            if (HelpHook())
                HelpHook()(field.Description, link.Text ? link.Text : "");
            break;
        }
    }
    return true;
}

// ---- CHANGE_ITEM --------------------------------------------------------------------------

bool ReadItemRef(std::string_view& cursor, ItemRef& reference, bool hexIds)
{
    reference.Trigger.clear();
    reference.NewValue.clear();
    if (!SepSymCharPtr(reference.Trigger, cursor, nullptr))
        return false;
    SepSeparator(cursor);
    std::string target;
    if (!SepSymItem(target, cursor, nullptr))
        return false;
    std::size_t hash = target.find('#');
    if (hash == std::string::npos)
        return false;
    if (ReadSNMPid(std::string_view(target).substr(0, hash), reference.Id, hexIds) < 0)
        return false;
    std::string instance = target.substr(hash + 1);
    char* end = nullptr;
    long n = std::strtol(instance.c_str(), &end, 10);
    if (instance.empty() || *end != '\0')
        return false;
    reference.Instance = static_cast<int>(n);
    SepSeparator(cursor);
    if (!SepSymCharPtr(reference.NewValue, cursor, nullptr))
        return false;
    SepSeparator(cursor);
    return true;
}

// ---- Texts -------------------------------------------------------------------------------

int WrapTextByWidth(std::string& text, int width, const std::function<int(std::string_view)>& measure)
{
    std::size_t lineStart = 0;
    std::size_t lastBlank = std::string::npos;
    auto fits = [&](std::size_t end) {
        return measure(std::string_view(text).substr(lineStart, end - lineStart)) <= width;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            if (fits(i)) {
                lastBlank = i;
            } else if (lastBlank != std::string::npos) {
                text[lastBlank] = '\n';
                lineStart = lastBlank + 1;
                lastBlank = std::string::npos;
                --i;  // this blank again, on the new line
            } else {
                text[i] = '\n';
                lineStart = i + 1;
            }
        } else if (text[i] == '\n') {
            if (fits(i)) {
                lastBlank = i;
                lineStart = i + 1;
            } else {
                if (lastBlank != std::string::npos)
                    text[lastBlank] = '\n';
                lineStart = i + 1;
                lastBlank = std::string::npos;
            }
        }
    }
    if (!fits(text.size()) && lastBlank != std::string::npos)
        text[lastBlank] = '\n';
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

void WrapTextByChars(std::string& text, int n)
{
    int counter = 0;
    for (char& c : text) {
        if (c == ' ' && counter >= n) {
            c = '\n';
            counter = 0;
            continue;
        }
        ++counter;
    }
}

const std::string& GetPrintLabel(const ConfigField& field)
{
    return field.PrintName.empty() ? field.Description : field.PrintName;
}

std::string SNMPidText(const SNMPid& id, bool hex)
{
    const int n = SNMPidLength(id);
    if (n == 0)
        return "-";
    std::string text;
    char buffer[16];
    for (int i = 0; i < n; ++i) {
        const unsigned value = id[i] == SNMPWildcard ? 0u : id[i];
        if (hex)
            std::snprintf(buffer, sizeof buffer, i == 0 ? "%04x" : "-%02x", value);
        else
            std::snprintf(buffer, sizeof buffer, i == 0 ? "%u" : ".%u", value);
        text += buffer;
    }
    return text;
}
