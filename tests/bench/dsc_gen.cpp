// Writes description (*.DSC) and wizard (*.WIZ) files for benchmarks and
// for the catalogue scans.
//
//   dsc_gen big FILE [LINES]   one description of about LINES lines
//                              (default 50000)
//   dsc_gen many DIR [N]       N small descriptions DEV0001.DSC ... (default
//                              500) and a few wizard files WIZ01.WIZ ...
//
// The output depends only on the arguments: the generator draws from its own
// small random number generator with a fixed seed, so two runs give the same
// bytes.  Every line stays below 480 characters, so that a reader with a
// 500-byte line buffer gets each line whole.
//
// Build: g++ -std=c++20 -O2 -Wall -Wextra tests/bench/dsc_gen.cpp -o dsc_gen
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

// ---- Random numbers ------------------------------------------------------------

// xorshift64*: small, fast and the same on every platform.
class Rng {
public:
    // A zero state would stay zero forever, because shifts and xors of zero give zero. So a zero
    // seed is replaced by a fixed nonzero one.
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ull) {}

    // Three shift-xor steps advance the state. The product with the constant only mixes the
    // returned value; the stored state is not multiplied.
    std::uint64_t Next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545f4914f6cdd1dull;
    }
    // 0 to n - 1 (n > 0).
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // true with a chance of one in n.
    bool OneIn(int n) { return Below(n) == 0; }
    // The element count is taken from the array's type, so callers pass only the array.
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N])
    {
        return items[Below(static_cast<int>(N))];
    }

private:
    std::uint64_t state_;
};

// ---- Output --------------------------------------------------------------------

class Out {
public:
    // Lines end in a single '\n' byte. After a failed open ok() is false, Line() writes nothing
    // and Close() returns false.
    explicit Out(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb"))
    {
        if (!file_)
            std::fprintf(stderr, "dsc_gen: %s: %s\n", path.c_str(), std::strerror(errno));
    }
    ~Out() { Close(); }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    bool ok() const { return file_ != nullptr && !failed_; }
    long lines() const { return lines_; }

    // A failed write sets failed_ but the line is still counted. lines() thus counts lines asked
    // for, and the generators use it to decide when to stop.
    void Line(std::string_view text)
    {
        if (!file_)
            return;
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputc('\n', file_) == EOF)
            failed_ = true;
        ++lines_;
    }

    // Callers call Close() themselves to learn the result. The destructor's later call then finds
    // file_ null and returns false without a message.
    bool Close()
    {
        if (!file_)
            return false;
        if (std::fclose(file_) != 0)
            failed_ = true;
        file_ = nullptr;
        if (failed_)
            std::fprintf(stderr, "dsc_gen: %s: write failed\n", path_.c_str());
        return !failed_;
    }

private:
    std::string path_;
    std::FILE* file_;
    bool failed_ = false;
    long lines_ = 0;
};

// The format attribute lets the compiler check the arguments against the format as for printf.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Fmt(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text needs. Longer text is cut to the buffer: 1500
    // needed gives the first 1023 characters. A negative result, an encoding error, gives an empty
    // string.
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n)
                                                                             : sizeof buffer - 1);
}

// ---- Texts ---------------------------------------------------------------------

constexpr const char* kWords[] = {
    "address", "line",    "channel", "remote", "local",   "number", "time-out", "filter", "route",
    "name",    "port",    "speed",   "charge", "callback", "server", "client",  "mask",   "gateway",
    "profile", "account", "dial",    "idle",   "retry",   "limit",  "service", "host",   "interval",
};

constexpr const char* kLanguages[] = {"English", "Deutsch", "Francais"};

// Joins `count` picked words with single spaces; a count of 0 gives an empty string.
std::string Words(Rng& rng, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += rng.Pick(kWords);
    }
    return text;
}

// A quoted text of about length characters (at most 460).
std::string LongText(Rng& rng, std::size_t length)
{
    // The length counts the opening quote. The closing quote then adds one, so the result has at
    // most 461 characters. With "STATIC_TEXT " in front that is 473, which stays below 480.
    if (length > 460)
        length = 460;
    std::string text = "\"";
    while (text.size() < length) {
        text += rng.Pick(kWords);
        // About one separator in nine is "; ", so long texts also carry semicolons.
        text += rng.OneIn(9) ? "; " : " ";
    }
    // Cutting to the length may split a word. Trailing spaces are then removed so the closing
    // quote follows text.
    text.resize(length);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    text += '"';
    return text;
}

// ---- Ids -----------------------------------------------------------------------

// An id in the decimal form ("1.4.2") or, for the hexadecimal families, in
// the hexadecimal form: one component for values ("01a4"), the table's
// component followed by the column for table columns ("0012-03").
struct IdForm {
    bool hex = false;

    // Hexadecimal example: section 2, n 5 gives 0x0100 + 133 % 0x3e00 = 0x185, that is "0185". The
    // modulo keeps values within 0x0100 to 0x3eff, below the table range. In the decimal form,
    // values and tables have the same shape.
    std::string Value(int section, int n) const
    {
        if (hex)
            return Fmt("%04x", 0x0100 + (section * 64 + n) % 0x3e00);
        return Fmt("1.%d.%d", section, n);
    }
    // Hexadecimal table ids fall in 0x4000 to 0x7eff, apart from every value id.
    std::string Table(int section, int n) const
    {
        if (hex)
            return Fmt("%04x", 0x4000 + (section * 64 + n) % 0x3f00);
        return Fmt("1.%d.%d", section, n);
    }
    // The hexadecimal form gives "4185-03". The decimal form gives only the column number, "3".
    std::string Column(const std::string& table, int column) const
    {
        if (hex)
            return Fmt("%s-%02x", table.c_str(), column);
        return Fmt("%d", column);
    }
};

// ---- Fields --------------------------------------------------------------------

// Writes one field with its attribute lines; returns nothing, the line count
// is the writer's.  strings: number of "str.sNNN" names the tables define.
void WriteField(Out& out, Rng& rng, const std::string& id, int strings, bool column)
{
    // With string tables, one label in three names an entry str.s000 to str.s(strings - 1), so it
    // always names a defined string. Otherwise the label is 1 to 4 quoted words.
    auto label = [&]() -> std::string {
        if (strings > 0 && rng.OneIn(3))
            return Fmt("str.s%03d", rng.Below(strings));
        return "\"" + Words(rng, 1 + rng.Below(4)) + "\"";
    };
    // Half the descriptions add a quoted print name of 1 or 2 words after the label.
    auto description = [&]() {
        std::string text = label();
        if (rng.OneIn(2)) {
            std::string printName = Words(rng, 1 + rng.Below(2));
            out.Line("   DESCRIPTION " + text + ", \"" + printName + "\"");
        } else {
            out.Line("   DESCRIPTION " + text);
        }
    };
    // After each field there may be an indented ";" remark (one in 12) and a "#" comment line (one
    // in 15), or both.
    auto remark = [&]() {
        if (rng.OneIn(12))
            out.Line("   ; " + Words(rng, 2 + rng.Below(6)));
        if (rng.OneIn(15))
            out.Line("# " + Words(rng, 3 + rng.Below(8)));
    };

    // Table columns draw only from cases 0 to 5. Buttons, sliders, static text, time and read-only
    // fields appear only outside tables. With 11 cases, text entry fields take cases 0 and 1,
    // about 2 in 11.
    switch (rng.Below(column ? 6 : 11)) {
    case 0:
    case 1:
        out.Line("ENTRYFIELD_TEXT " + id);
        description();
        out.Line(Fmt("   MAX_LEN %d", 8 + rng.Below(56)));
        if (rng.OneIn(3))
            out.Line("   NEVER_EMPTY 1");
        if (rng.OneIn(4))
            out.Line("   DEFAULT_VALUE \"" + Words(rng, 1) + "\"");
        if (rng.OneIn(5))
            out.Line(Fmt("   ALIAS a%u", static_cast<unsigned>(rng.Next() % 100000u)));
        break;
    case 2:
        out.Line("ENTRYFIELD_NUMERIC " + id + (rng.OneIn(4) ? "   ; " + Words(rng, 3) : std::string()));
        description();
        out.Line(Fmt("   RANGE_MIN %d", rng.Below(10)));
        out.Line(Fmt("   RANGE_MAX %d", 100 + rng.Below(100000)));
        if (rng.OneIn(3))
            out.Line("   FACTOR 60");
        if (rng.OneIn(3))
            out.Line(Fmt("   STEP %d", 1 + rng.Below(5)));
        out.Line("   UNIT \"" + std::string(rng.Pick(kWords)) + "\"");
        out.Line(Fmt("   HELP_ID %d", 100 + rng.Below(900)));
        break;
    case 3:
        out.Line("ENTRYFIELD_IPADDRESS " + id);
        description();
        if (rng.OneIn(4))
            out.Line("   VERY_IMPORTANT 1");
        if (rng.OneIn(2))
            out.Line("   NEVER_ZERO 1");
        if (rng.OneIn(3))
            out.Line("   DEFAULT_VALUE 255.255.255.0");
        break;
    case 4: {
        // One selection list in four carries a second argument after the id.
        out.Line(Fmt("SELECTION_LIST %s%s", id.c_str(), rng.OneIn(4) ? ", 12" : ""));
        description();
        int items = 2 + rng.Below(6);
        std::string texts = "   ITEM_TEXT ";
        std::string values = "   ITEM_VALUE ";
        for (int i = 0; i < items; ++i) {
            texts += (i ? ", \"" : "\"") + Words(rng, 1 + rng.Below(3)) + "\"";
            // Item values go up in steps of 4 (0, 4, 8 ...). There is one value per item text, so
            // the two lines always have the same count.
            values += Fmt(i ? ", %d" : "%d", i * 4);
        }
        out.Line(texts);
        out.Line(values);
        out.Line(Fmt("   DEFAULT_SELECTION %d", rng.Below(items)));
        break;
    }
    case 5: {
        out.Line("ONOFF_SWITCH " + id);
        description();
        if (rng.OneIn(2)) {
            out.Line("   VALUE_LIST 0, 1, 2");
            out.Line("   VALUE_TEXT \"off\", \"on\", \"automatic\"");
        }
        if (rng.OneIn(3))
            out.Line("   DEFAULT_SELECTION 1");
        break;
    }
    case 6: {
        out.Line("SELECTION_BUTTONS " + id);
        description();
        std::string line = "   BUTTON_TEXT ";
        for (int b = 0; b < 3; ++b)
            line += (b ? ", \"" : "\"") + Words(rng, 2) + "\"";
        out.Line(line);
        out.Line("   BUTTON_VALUE 1, 2, 3");
        if (rng.OneIn(2))
            out.Line("   BSHORT_TEXT \"a\", \"b\", \"c\"");
        break;
    }
    case 7:
        out.Line("NUMERIC_SLIDER " + id);
        out.Line("   DESCRIPTION " + label());
        out.Line("   RANGE_MIN 0");
        out.Line(Fmt("   RANGE_MAX %d", 10 + rng.Below(500)));
        out.Line("   STEP 1");
        out.Line("");  // a slider block ends at the first line without keyword
        break;
    case 8:
        // The requested length runs from 200 to 479 and LongText caps it at 460. The other three
        // in four get 4 to 13 plain words.
        out.Line("STATIC_TEXT " + (rng.OneIn(4) ? LongText(rng, 200 + static_cast<std::size_t>(rng.Below(280)))
                                                 : "\"" + Words(rng, 4 + rng.Below(10)) + "\""));
        break;
    case 9:
        out.Line("ENTRYFIELD_TIME " + id);
        description();
        out.Line("   DEFAULT_VALUE 12:00");
        break;
    default:
        out.Line("READONLY_TEXT " + id);
        description();
        out.Line("   ITEM_TEXT \"unknown\", \"ready\", \"busy\"");
        break;
    }
    remark();
}

void WriteTable(Out& out, Rng& rng, const IdForm& ids, const std::string& table, int strings)
{
    // From 2 to 5 columns. NUM_COLUMNS always equals the number of column fields written after it.
    int columns = 2 + rng.Below(4);
    out.Line("TABLE " + table);
    std::string text = Words(rng, 2);
    std::string printName = Words(rng, 1);
    out.Line("   DESCRIPTION \"" + text + "\", \"" + printName + "\"");
    out.Line(Fmt("   NUM_COLUMNS %d", columns));
    if (rng.OneIn(3))
        out.Line("   STATIC_TABLE_MENU 1, 2");
    else if (rng.OneIn(2))
        out.Line("   AUTO_INDEX 1, 3");
    for (int c = 1; c <= columns; ++c)
        WriteField(out, rng, ids.Column(table, c), strings, true);
}

// String tables for the three languages, names s000 ... (count - 1).
void WriteStringTables(Out& out, Rng& rng, int count)
{
    // Every language defines the same names s000 onward, so any str.sNNN label names an entry in
    // each table. "%.2s" adds the language's first two letters, such as "(En)".
    for (const char* language : kLanguages) {
        out.Line(std::string("stringtable ") + language);
        for (int i = 0; i < count; ++i)
            out.Line(Fmt("string s%03d \"%s (%.2s)\"", i, Words(rng, 1 + rng.Below(4)).c_str(), language));
    }
}

// A configuration text for INIT_DATA.
void WriteInitData(Out& out, Rng& rng, const IdForm& ids, int sections, long lines)
{
    out.Line("INIT_DATA");
    // Clamped because Below() needs a bound above zero; 0 would make the modulo divide by zero.
    if (sections < 1)
        sections = 1;
    for (long n = 0; n < lines; ++n) {
        // Ids are drawn at random from sections 1 to `sections` and numbers 1 to 60, not taken
        // from the fields written.
        int section = 1 + rng.Below(sections);
        std::string id = ids.Value(section, 1 + rng.Below(60));
        std::string value = Words(rng, 1 + rng.Below(3));
        out.Line("  " + id + " = " + value);
    }
}

// ---- big -----------------------------------------------------------------------

int Big(const std::string& path, long target)
{
    // At least 100 lines, so the fixed parts and the margins below fit.
    if (target < 100)
        target = 100;
    // The seed depends on the size, so each size gets its own content, repeated exactly run after
    // run.
    Rng rng(0x5eed0001u + static_cast<std::uint64_t>(target));
    Out out(path);
    if (!out.ok())
        return 1;
    // The default form is decimal, so the big file uses ids such as "1.4.2".
    IdForm ids;
    // Three string tables take about a sixth of the file, at most 300
    // names each.
    const int strings = static_cast<int>(target / 18 > 300 ? 300 : (target / 18 < 2 ? 2 : target / 18));
    out.Line("# Generated description for reader benchmarks: ORTEL R9000 9.9, about " + std::to_string(target) +
             " lines");
    out.Line("# directives, comments, string tables, fields with attribute lines and long lines");
    WriteStringTables(out, rng, strings);
    out.Line("VERSION \"ORTEL R9000 9.9\" English");
    out.Line("MODULE r9000");

    // About a twentieth of the target is kept for INIT_DATA. For a target of 50,000 that is 2,500,
    // and sections are written while fewer than 47,460 lines exist.
    const long initLines = target / 20;
    int section = 0;
    int field = 0;
    const char* classes[] = {"Basic", "Expert", "Service"};
    // The mark is checked only before each section and each group. The fields of the last group
    // can therefore run past it.
    while (out.lines() < target - initLines - 40) {
        ++section;
        field = 0;
        // A section may open with masks or a mode. The bare lines written after every section
        // follow it in each case.
        if (rng.OneIn(6))
            out.Line(rng.OneIn(2) ? "feature_mask 0x10" : "feature_mask !0x20");
        if (rng.OneIn(8))
            out.Line("hardware_mask 0x2");
        if (rng.OneIn(10))
            out.Line(Fmt("config_mode %d", 1 + rng.Below(2)));
        std::string className;
        // Half the class names are string-table references; the rest are one of three quoted
        // words.
        if (rng.OneIn(2))
            className = Fmt("str.s%03d", rng.Below(strings));
        else
            className = Fmt("\"%s\"", classes[rng.Below(3)]);
        out.Line(Fmt("SECTION \"Section %d\", %s", section, className.c_str()));
        int groups = 1 + rng.Below(4);
        for (int g = 0; g < groups && out.lines() < target - initLines - 40; ++g) {
            if (rng.OneIn(3))
                out.Line("GROUP str.s" + Fmt("%03d", rng.Below(strings)));
            else if (rng.OneIn(5))
                out.Line("GROUP_LOGO 2");
            else
                out.Line("GROUP \"" + Words(rng, 2) + "\"");
            int fields = 3 + rng.Below(10);
            for (int f = 0; f < fields; ++f) {
                // One entry in twelve is a table. Its id comes from Table() but shares the field
                // counter with the value ids.
                if (rng.OneIn(12))
                    WriteTable(out, rng, ids, ids.Table(section, ++field), strings);
                else
                    WriteField(out, rng, ids.Value(section, ++field), strings, false);
                // These comment lines ask for 300 to 479 characters, capped at 460, to give the
                // reader long lines.
                if (rng.OneIn(25))
                    out.Line("# " + LongText(rng, 300 + static_cast<std::size_t>(rng.Below(180))));
            }
            out.Line("GROUP_END");
            if (rng.OneIn(4))
                out.Line("SEPARATOR");
        }
        out.Line("feature_mask");
        out.Line("hardware_mask");
        out.Line("config_mode 0");
    }
    out.Line("SECTION_PLUGIN \"Plug-ins\"");
    // Counts the SECTION_PLUGIN line already written and the INIT_DATA header to come. The file
    // then ends at exactly the target whenever the sections stop at least two lines short of it.
    long left = target - out.lines() - 1;
    WriteInitData(out, rng, ids, section, left > 0 ? left : 1);
    long written = out.lines();
    if (!out.Close())
        return 1;
    std::printf("%s: %ld lines, %d sections\n", path.c_str(), written, section);
    return 0;
}

// ---- many ----------------------------------------------------------------------

struct DeviceType {
    const char* name;
    bool hex;
};

// The hex flag chooses the id form for every file of that type.
constexpr DeviceType kTypes[] = {
    {"ORTEL R4100", false}, {"ORTEL R4200", false}, {"ORTEL A220", false},     {"ORTEL S10", false},
    {"KORDEX TRV", true},   {"ORTEL B500", false},  {"quellNET ROUTER", true}, {"ORTEL R4[3;4]00", false},
};
constexpr int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);

// The VERSION line of file number i (from 0): type, version and, for some
// files, an option mask in one of the three places the catalogue reads.
std::string VersionLine(int i, bool stringTableFirst)
{
    // Types cycle with i, and serial counts the full cycles. With 8 types, file 17 is type 1 with
    // serial 2, version "1.02"; serial 150 gives "2.50".
    const DeviceType& type = kTypes[i % kTypeCount];
    int serial = i / kTypeCount;
    std::string version = Fmt("%d.%02d", 1 + serial / 100, serial % 100);
    // i % 7 places the mask. Cases 1 and 3 put it after '#' in the token, case 3 negated. Case 5
    // gives a third argument or an in-token mask; other cases give no mask. Since 7 and 8 share no
    // factor, every type meets every case within 56 files.
    switch (i % 7) {
    case 1:
        return Fmt("VERSION \"%s %s#0x10\" English", type.name, version.c_str());
    case 3:
        return Fmt("VERSION \"%s %s#!0x10\" English", type.name, version.c_str());
    case 5:
        // After a stringtable line the mask would be the second argument,
        // where the parser expects the language: keep it in the token then.
        if (stringTableFirst)
            return Fmt("VERSION \"%s %s#0x20\", English", type.name, version.c_str());
        return Fmt("VERSION \"%s %s\", English, 0x20", type.name, version.c_str());
    default:
        return Fmt("VERSION \"%s %s\" English", type.name, version.c_str());
    }
}

bool MakeDir(const std::string& dir)
{
    // An existing directory counts as success, so the files are written into it.
    if (::mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "dsc_gen: %s: %s\n", dir.c_str(), std::strerror(errno));
    return false;
}

// Every third file (i % 3 == 0) opens with an eight-entry English table before VERSION. The others
// have no table, so their labels are always quoted words.
bool WriteSmall(const std::string& path, int i, Rng& rng)
{
    Out out(path);
    if (!out.ok())
        return false;
    const DeviceType& type = kTypes[i % kTypeCount];
    IdForm ids;
    ids.hex = type.hex;
    bool stringTableFirst = i % 3 == 0;
    const int strings = stringTableFirst ? 8 : 0;
    out.Line(Fmt("# Generated description %04d for catalogue scans: %s", i + 1, type.name));
    if (rng.OneIn(2))
        out.Line("# " + Words(rng, 6));
    if (stringTableFirst) {
        out.Line("stringtable English");
        for (int s = 0; s < strings; ++s)
            out.Line(Fmt("string s%03d \"%s\"", s, Words(rng, 2).c_str()));
    }
    out.Line(VersionLine(i, stringTableFirst));
    // Each file aims at 200 to 399 lines. The loop stops 12 short, leaving room for the 11
    // INIT_DATA lines.
    const long target = 200 + rng.Below(200);
    int section = 0;
    int field = 0;
    // As in Big, this check sits only before a section, so the last section may run past the mark.
    while (out.lines() < target - 12) {
        ++section;
        field = 0;
        if (rng.OneIn(5))
            out.Line("feature_mask 0x10");
        out.Line(Fmt("SECTION \"Section %d\", \"%s\"", section, rng.OneIn(3) ? "Expert" : "Basic"));
        int fields = 4 + rng.Below(12);
        for (int f = 0; f < fields; ++f) {
            if (rng.OneIn(15))
                WriteTable(out, rng, ids, ids.Table(section, ++field), strings);
            else
                WriteField(out, rng, ids.Value(section, ++field), strings, false);
        }
        out.Line("feature_mask");
    }
    WriteInitData(out, rng, ids, section, 10);
    return out.Close();
}

bool WriteWizardFile(const std::string& path, int n, Rng& rng)
{
    Out out(path);
    if (!out.ok())
        return false;
    out.Line(Fmt("# Generated wizard file %02d for catalogue scans", n));
    // Each of the 3 to 6 wizards defines name and intro again in all three languages before its
    // WIZARD line.
    int wizards = 3 + rng.Below(4);
    for (int w = 0; w < wizards; ++w) {
        const DeviceType& type = kTypes[rng.Below(kTypeCount)];
        for (const char* language : kLanguages) {
            out.Line(std::string("stringtable ") + language);
            out.Line(Fmt("string name \"%s %d.%d (%.2s)\"", Words(rng, 2).c_str(), n, w, language));
            out.Line(Fmt("string intro \"%s\"", Words(rng, 8).c_str()));
        }
        // The language cycles by wizard index through "*", English and Deutsch.
        const char* language = w % 3 == 0 ? "*" : (w % 3 == 1 ? "English" : "Deutsch");
        std::string item;
        // The item takes one of four forms: the type alone, the type with "1.", with "#48", or
        // with "#!16" and an extra argument.
        switch (rng.Below(4)) {
        case 0:
            item = Fmt("\"%s\"", type.name);
            break;
        case 1:
            item = Fmt("\"%s 1.\"", type.name);
            break;
        case 2:
            item = Fmt("\"%s#48\"", type.name);
            break;
        default:
            item = Fmt("\"%s#!16\", ORTEL", type.name);
            break;
        }
        out.Line(Fmt("WIZARD w%02d_%d, str.name, %s, %s", n, w, language, item.c_str()));
        out.Line("ON_INIT");
        // The configuration id is fixed and follows the type's id form.
        out.Line("SET WIZARD.name CONFIG." + std::string(type.hex ? "0001" : "1.1.1"));
        int pages = 1 + rng.Below(3);
        for (int p = 0; p < pages; ++p) {
            out.Line(Fmt("SECTION \"Page %d\"", p + 1));
            // Only pages after the first carry a SKIP_WHEN line.
            if (p > 0)
                out.Line("SKIP_WHEN WIZARD.name * EMPTY");
            out.Line("STATIC_TEXT str.intro");
            out.Line(Fmt("ENTRYFIELD_TEXT field%d", p));
            out.Line("   DESCRIPTION \"" + Words(rng, 2) + "\"");
            out.Line("ON_NEXT");
            out.Line(Fmt("CAT WIZARD.name WIZARD.field%d", p));
        }
        out.Line("ON_APPLY");
        out.Line("SET CONFIG." + std::string(type.hex ? "0001" : "1.1.1") + " WIZARD.name");
    }
    return out.Close();
}

// The count is clamped to 1 to 9999 so the names DEV0001 to DEV9999 keep four digits.
int Many(const std::string& dir, int count)
{
    if (count < 1)
        count = 1;
    if (count > 9999)
        count = 9999;
    if (!MakeDir(dir))
        return 1;
    // One generator serves all files in order. Each file's content thus depends on the files
    // before it, and the whole set depends on the count through the seed.
    Rng rng(0x5eed0002u + static_cast<std::uint64_t>(count));
    for (int i = 0; i < count; ++i)
        if (!WriteSmall(Fmt("%s/DEV%04d.DSC", dir.c_str(), i + 1), i, rng))
            return 1;
    // 500 files give 3 + 2 = 5 wizard files.
    int wizardFiles = 3 + count / 200;
    for (int n = 1; n <= wizardFiles; ++n)
        if (!WriteWizardFile(Fmt("%s/WIZ%02d.WIZ", dir.c_str(), n), n, rng))
            return 1;
    std::printf("%s: %d description files, %d wizard files\n", dir.c_str(), count, wizardFiles);
    return 0;
}

int Usage()
{
    std::fputs("usage: dsc_gen big FILE [LINES]   (default 50000 lines)\n"
               "       dsc_gen many DIR [N]       (default 500 files)\n",
               stderr);
    return 2;
}

// Rejects overflow, empty or non-numeric text, trailing characters, and values below 1. `value` is
// left unchanged on failure, so the caller's default stays.
bool ParseCount(const char* text, long& value)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 1)
        return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // A mode and a path are required, and an optional count; any other argument count prints
    // usage.
    if (argc < 3 || argc > 4)
        return Usage();
    std::string_view mode = argv[1];
    if (mode == "big") {
        long lines = 50000;
        if (argc == 4 && !ParseCount(argv[3], lines))
            return Usage();
        return Big(argv[2], lines);
    }
    if (mode == "many") {
        long count = 500;
        if (argc == 4 && !ParseCount(argv[3], count))
            return Usage();
        // Clamped while still a long, so a large count cannot wrap when narrowed to int.
        return Many(argv[2], static_cast<int>(count > 9999 ? 9999 : count));
    }
    return Usage();
}
