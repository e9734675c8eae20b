// The console dialogue on scripted lines: line reading, login, command
// output, configuration lines, the probe rule and the port pattern.
#include <gtest/gtest.h>

#include "device/serial.h"
#include "tests/unit/serial_fake_link.h"

namespace {

// Each case feeds its whole input at time zero and reads one line with a 40 ms wait; size is the
// buffer size, of which at most size - 1 bytes reach the line, as the "full buffer" case shows
// with size 5 giving "abcd".
struct LineCase {
    const char* name;
    std::string input;
    std::size_t size;
    std::string line;
    // Expected return value: 1 when no byte came within the wait, 0 when a line end or a full
    // buffer ended the line.
    int timedOut;
};

TEST(SerialReadLine, CutsLineEndsMasksControlBytesAndStopsWhenFull)
{
    // The cases pin the rules: "\r\n" or "\n" ends a line, a "\r" is dropped only where it stands
    // last, and NUL, 0x01, 0x1b, 0x81, 0x8a and tab come back as '.', while 0x7f and 0xe4 pass
    // unchanged; in the control-byte case 11 input bytes give 10, since the final "\n" is
    // consumed.
    const LineCase cases[] = {
        {"crlf", "abc\r\nrest", 200, "abc", 0},
        {"lf only", "abc\nrest", 200, "abc", 0},
        {"empty line", "\r\n", 200, "", 0},
        {"prompt without newline", "Password: ", 200, "Password: ", 1},
        {"trailing cr before silence", "abc\r", 200, "abc", 1},
        {"inner cr kept", "a\rb\r\n", 200, "a\rb", 0},
        {"control bytes",
         std::string("a\x01"
                     "b\x81"
                     "c\x1b"
                     "d\x7f"
                     "\xe4\t\n",
                     11),
         200,
         std::string("a.b.c.d\x7f"
                     "\xe4.",
                     10),
         0},
        {"nul byte", std::string("a\0b\n", 4), 200, "a.b", 0},
        {"top-bit line feed is no line end",
         "a\x8a"
         "b\n",
         200, "a.b", 0},
        {"full buffer", "abcdefgh\n", 5, "abcd", 0},
        {"silence", "", 200, "", 1},
    };
    for (const LineCase& c : cases) {
        FakeLink link;
        link.Feed(c.input);
        // The line starts out as "old", so each case also shows that the result replaces what the
        // string held, down to the empty result of plain silence.
        std::string line = "old";
        EXPECT_EQ(SerialReadLine(link, line, c.size, 40), c.timedOut) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
    }
}

TEST(SerialReadLine, WaitsOneIntervalPerByte)
{
    FakeLink link;
    link.Feed("ab", 0, 30);  // a byte every 30 ms: within the 40 ms wait
    link.Feed("c\n", 100);   // then a gap of 70 ms
    std::string line;
    // Trace: 'a' is read at 0 and 'b' at 30; the next byte is due at 130 (Feed counts its delay
    // from the last byte fed, 30 + 100), so the 40 ms wait ends empty and the call returns 1 with
    // "ab".
    EXPECT_EQ(SerialReadLine(link, line, 200, 40), 1);
    EXPECT_EQ(line, "ab");
    // The clock stands at 70, so the wait restarted when 'b' came rather than running from the
    // start of the call.
    EXPECT_EQ(link.now, 30 + 40);
    // A 250 ms wait from 70 reaches the byte due at 130, so "c" and its line end are read and the
    // call returns 0.
    EXPECT_EQ(SerialReadLine(link, line, 250, 250), 0);
    EXPECT_EQ(line, "c");
}

// A console whose wake (the first "\r" and any later one) and password
// answers come from a script; an answer per "\r" in turn, the last one
// repeated.
struct LoginCase {
    const char* name;
    std::vector<std::string> answers;
    // Expected return: 0 once logged in, -2 for a "Login error" refusal, -3 when no prompt the
    // login knows comes.
    int result;
    // Everything written, in order: the wake "\r", and the password with its "\r" only after a
    // "Password: " prompt.
    std::string written;
    // Expected start of the log, each "\r\n" turned into "\n".
    std::string log;
};

TEST(SerialConsoleLogin, Dialogues)
{
    // Fifty bare returns, one wake per round, when no round brings a prompt the login knows.
    const std::string fifty(50, '\r');
    const LoginCase cases[] = {
        {"password prompt, then shell prompt",
         {"\r\n#\r\n| one\r\nPassword: ", "\r\nWelcome\r\n> "},
         0,
         "\rsecret\r",
         "#\n| one\nWelcome\n"},
        {"shell prompt at once: no password sent", {"banner\r\n> "}, 0, "\r", "banner\n"},
        {"Login error is a refusal", {"Password: ", "\r\nLogin error\r\n"}, -2, "\rsecret\r", ""},
        {"no answer to the password", {"Password: ", ""}, -3, "\rsecret\r", ""},
        {"silence: fifty rounds", {""}, -3, fifty, ""},
        // A console already logged in answers with its named prompt, which
        // is no login prompt.
        {"an unknown prompt in every round", {"lab:/> "}, -3, fifty, "lab:/> \n"},
    };
    for (const LoginCase& c : cases) {
        FakeLink link;
        std::size_t turn = 0;
        // Every write triggers the next scripted answer 5 ms later; std::min keeps the last answer
        // for all further writes.
        link.onWrite = [&](FakeLink& l, std::string_view) {
            l.Feed(c.answers[std::min(turn++, c.answers.size() - 1)], 5);
        };
        std::string log;
        EXPECT_EQ(SerialConsoleLogin(link, "secret", &log), c.result) << c.name;
        EXPECT_EQ(link.written, c.written) << c.name;
        // Only a prefix is compared, so later log text is free and an empty expected log checks
        // nothing.
        EXPECT_EQ(log.substr(0, c.log.size()), c.log) << c.name;
    }
}

TEST(SerialConsoleLogin, EmptyPasswordIsSentAsBareReturn)
{
    FakeLink link;
    int returns = 0;
    link.onWrite = [&](FakeLink& l, std::string_view) {
        // The wake return gets a password prompt, the next return a shell prompt.
        l.Feed(++returns == 1 ? "Password: " : "\r\n> ", 5);
    };
    EXPECT_EQ(SerialConsoleLogin(link, "", nullptr), 0);
    // The empty password still costs its "\r", so the console sees two returns in all.
    EXPECT_EQ(link.written, "\r\r");
}

TEST(SerialConsoleLogin, SilenceCostsFiftyWaits)
{
    FakeLink link;
    EXPECT_EQ(SerialConsoleLogin(link, "secret", nullptr), -3);
    // Fifty rounds, each ended by one 40 ms wait with no byte: 2000 ms on the fake clock.
    EXPECT_EQ(link.now, 50 * 40);
}

TEST(SerialConsoleLogin, EndlessTalkDoesNotHoldTheLogin)
{
    FakeLink link;
    std::string noise;
    // 20000 lines of 14 bytes fed one byte per ms, so the talk would last 280000 ms.
    for (int i = 0; i < 20000; ++i)
        noise += "$GPGGA,noise\r\n";
    link.Feed(noise, 0, 1);  // a line every 14 ms, never a prompt
    EXPECT_EQ(SerialConsoleLogin(link, "secret", nullptr), -3);
    // The login gives up by the clock while bytes still flow, long before the talk ends.
    EXPECT_LT(link.now, 20000);
    // Unlike silence, which costs fifty returns, the running talk brings no further wake return.
    EXPECT_EQ(link.written, "\r");
}

TEST(SerialConsoleLogin, LogKeepsWholeLinesUpTo2047Bytes)
{
    FakeLink link;
    std::string banner;
    // Line i uses the letter 'a' + i % 26, so the twentieth line is all 't'.
    for (int i = 0; i < 30; ++i)
        banner += std::string(99, 'a' + i % 26) + "\r\n";  // 100 bytes each in the log
    int turn = 0;
    link.onWrite = [&](FakeLink& l, std::string_view) {
        l.Feed(turn++ == 0 ? banner + "Password: " : "> ", 5);
    };
    std::string log;
    EXPECT_EQ(SerialConsoleLogin(link, "secret", &log), 0);
    // Twenty lines make 2000 bytes; a twenty-first would make 2100, past the 2047 limit, so the
    // log stops at a whole line instead of cutting one.
    EXPECT_EQ(log.size(), 2000u);
    // Bytes 1900 to 1999 are the twentieth line, the last one kept.
    EXPECT_EQ(log.substr(1900), std::string(99, 't') + "\n");
}

// ---- command output ----

struct OutputCase {
    const char* name;
    std::string deviceName;
    std::string answer;  // what follows the command
    // Buffer size; the output holds at most size - 1 bytes.
    std::size_t size;
    // Expected reason the collection ended: prompt, silence, no echo or overflow.
    SerialOutputEnd end;
    std::string out;
};

TEST(SerialCollectOutput, EchoOutputAndPrompt)
{
    // The first line is dropped when it is or begins with the command, and kept otherwise; with a
    // name, ":/x" is plain output but any line beginning with the name ends it; a line cut by
    // silence gets "\r\n" added; "0123456789\r\nabc" is 15 bytes, size 16 minus one, hence
    // Overflow, while size 17 holds the 16 bytes of both lines.
    const OutputCase cases[] = {
        {"named prompt", "lab", "readconfig\r\n[X] v1\r\nline 2\r\n\r\nlab:/> ", 1000,
         SerialOutputEnd::Prompt, "[X] v1\r\nline 2\r\n\r\n"},
        {"unnamed prompt", "", "readconfig\r\nname: lab\r\n:/> ", 1000, SerialOutputEnd::Prompt,
         "name: lab\r\n"},
        {"named device ignores :/", "lab", "readconfig\r\n:/x\r\nlab:/> ", 1000, SerialOutputEnd::Prompt,
         ":/x\r\n"},
        {"output line beginning with the name ends it", "lab", "readconfig\r\na\r\nlabel: 1\r\nb\r\nlab:/> ",
         1000, SerialOutputEnd::Prompt, "a\r\n"},
        {"echo joined with the first line", "lab", "readconfig[X] v1\r\nlab:/> ", 1000,
         SerialOutputEnd::Prompt, "[X] v1\r\n"},
        {"no echo: first line kept", "lab", "[X] v1\r\nlab:/> ", 1000, SerialOutputEnd::Prompt, "[X] v1\r\n"},
        {"silence before the prompt", "lab", "readconfig\r\na\r\nb", 1000, SerialOutputEnd::Silence,
         "a\r\nb\r\n"},
        {"silence after a full line", "lab", "readconfig\r\na\r\n", 1000, SerialOutputEnd::Silence, "a\r\n"},
        {"no echo line at all", "lab", "", 1000, SerialOutputEnd::NoEcho, ""},
        {"cut at size - 1, read on to the prompt", "lab",
         "readconfig\r\n0123456789\r\nabcdef\r\nmore\r\nlab:/> ", 16, SerialOutputEnd::Overflow,
         "0123456789\r\nabc"},
        {"fits exactly", "lab", "readconfig\r\n0123456789\r\nab\r\nlab:/> ", 17, SerialOutputEnd::Prompt,
         "0123456789\r\nab\r\n"},
    };
    for (const OutputCase& c : cases) {
        FakeLink link;
        // The whole answer becomes readable 5 ms after the start, all bytes at once.
        link.Feed(c.answer, 5);
        std::string out;
        EXPECT_EQ(SerialCollectOutput(link, "readconfig", c.deviceName, out, c.size), c.end) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
        // In every case the command goes out once, ended by a single "\r".
        EXPECT_EQ(link.written, "readconfig\r") << c.name;
    }
}

TEST(SerialCollectOutput, LongLinesAreNeverSplit)
{
    FakeLink link;
    // Two 5000-byte lines, the first joined to the echo; the 131072-byte buffer has room for both,
    // so only the rule that no line is broken up is under test.
    std::string longLine(5000, 'v');
    link.Feed("readconfig" + longLine + "\r\n" + longLine + "\r\n:/> ");
    std::string out;
    EXPECT_EQ(SerialCollectOutput(link, "readconfig", "", out, 131072), SerialOutputEnd::Prompt);
    EXPECT_EQ(out, longLine + "\r\n" + longLine + "\r\n");
}

TEST(SerialCollectOutput, EndlessOutputEndsAfterTheBufferWasFull)
{
    FakeLink link;
    std::string noise;
    for (int i = 0; i < 5000; ++i)
        noise += "noise line\r\n";
    // 5000 lines of 12 bytes, 60000 bytes with no prompt at the end.
    link.Feed("sysinfo\r\n" + noise);
    std::string out;
    EXPECT_EQ(SerialCollectOutput(link, "sysinfo", "lab", out, 2048), SerialOutputEnd::Overflow);
    // 2047 is size - 1.
    EXPECT_EQ(out.size(), 2047u);
    // Input is still queued, so after the overflow the collector stopped reading instead of
    // draining all 60000 bytes.
    EXPECT_TRUE(link.InputLeft());
}

TEST(SerialCollectOutput, LineHookAtMostEvery500Ms)
{
    FakeLink link;
    // Trace: the echo is readable at 0, the twenty lines at 100, 200 and so on to 2000 ms (each
    // delay counts from the byte fed before), the prompt at 2100.
    link.Feed("readconfig\r\n");
    for (int i = 0; i < 20; ++i)
        link.Feed("line\r\n", 100);  // one line every 100 ms
    link.Feed("lab:/> ", 100);
    std::vector<std::pair<std::int64_t, int>> calls;
    auto lineHook = [&](int lines) { calls.emplace_back(link.now, lines); };
    std::string out;
    EXPECT_EQ(SerialCollectOutput(link, "readconfig", "lab", out, 10000, lineHook), SerialOutputEnd::Prompt);
    ASSERT_EQ(calls.size(), 4u);
    // The first call comes at 500 ms with the five lines read by then; three more follow, none
    // closer than 500 ms to the one before.
    EXPECT_EQ(calls[0], std::make_pair(std::int64_t{500}, 5));
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_GE(calls[i].first - calls[i - 1].first, 500);
}

// ---- configuration lines ----

TEST(SerialSendLines, OneLinePerReturnAndNoExtraEmptyLine)
{
    // After the command's "\r" a bare "\r" comes first; each line then goes with one "\r", where
    // "\r\n", "\n" or a lone "\r" ends it; a final line end adds no empty line, an inner empty
    // line is kept, and empty text still sends one empty line.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n", "writeconfig\r\ra\rb\r"},
        {"a\nb", "writeconfig\r\ra\rb\r"},
        {"", "writeconfig\r\r\r"},
        {"a\n\nb\n", "writeconfig\r\ra\r\rb\r"},
        {"a\rb\n", "writeconfig\r\ra\rb\r"},
        {"\n", "writeconfig\r\r\r"},
    };
    for (const auto& [text, sent] : cases) {
        FakeLink link;
        EXPECT_TRUE(SerialSendLines(link, "writeconfig", text)) << text;
        EXPECT_EQ(link.written, sent) << text;
    }
}

TEST(SerialSendLines, DropsAllEchoAndPacesTheLines)
{
    FakeLink link;
    // The echo is the written bytes plus 300 bytes of noise, readable 1 ms after each write.
    link.onWrite = [](FakeLink& l, std::string_view bytes) {
        l.Feed(std::string(bytes) + std::string(300, 'e'), 1);
    };
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    std::vector<int> hooks;
    auto lineHook = [&](int lines) { hooks.push_back(lines); };
    EXPECT_TRUE(SerialSendLines(link, "writeconfig", text, lineHook));
    // No byte is left, so all echo and noise was read and dropped.
    EXPECT_FALSE(link.InputLeft());
    // The fake clock moves only with waits and pauses, so its total of 1200 ms is ten ms per line.
    EXPECT_EQ(link.now, 120 * 10);
    // The hook gets the running count of lines sent; 1200 ms of sending gives two calls, 51 lines
    // apart.
    EXPECT_EQ(hooks, (std::vector<int>{52, 103}));
}

TEST(SerialSendLines, AFailedWriteIsReported)
{
    FakeLink link;
    // Every Write returns false and records nothing.
    link.writesFail = true;
    EXPECT_FALSE(SerialSendLines(link, "writeconfig", "a\n"));
}

// ---- probe rule and port pattern ----

TEST(SerialLogRecognisesDevice, NeedsHashLineThenFourBarLines)
{
    // A line of exactly "#" comes first, then four lines beginning with '|'; other lines may stand
    // between them, a second "#" line starts the count again, "# " is no "#" line, and the last
    // line needs no "\n".
    const std::pair<const char*, bool> cases[] = {
        {"#\n|a\n|b\n|c\n|d\n", true},
        {"banner\n#\n|a\n\n|b\nx\n|c\n|d\n", true},
        {"|a\n|b\n|c\n|d\n", false},
        {"|a\n|b\n#\n|c\n|d\n", false},
        {"#\n|a\n|b\n|c\n", false},
        {"#\n|a\n|b\n#\n|c\n|d\n", false},
        {"# \n|a\n|b\n|c\n|d\n", false},
        {"#\n|a\n|b\n|c\n|d", true},
        {"", false},
    };
    for (const auto& [log, found] : cases)
        EXPECT_EQ(SerialLogRecognisesDevice(log), found) << log;
}

TEST(SerialTarget, TakesPortPasswordAndNameOfTheRecord)
{
    // Record fields set here are copied into the target when it is constructed.
    DevicePtr device = CreateInfoStruct();
    device->Port = "/dev/ttyS3";
    device->Password = "pw";
    SerialTarget unnamed(*device);
    EXPECT_EQ(unnamed.Port, "/dev/ttyS3");
    EXPECT_EQ(unnamed.Password, "pw");
    EXPECT_EQ(unnamed.Name, "");
    // Set after the first target was made, so only a target built afterwards carries it.
    device->Name = "lab";
    EXPECT_EQ(SerialTarget(*device).Name, "lab");
}

TEST(ExpandPortPattern, ItemsAndRanges)
{
    // The built-in pattern yields /dev/ttyS0 to /dev/ttyS31, 32 names with plain decimal numbers,
    // so index 10 is ttyS10.
    std::vector<std::string> builtIn = ExpandPortPattern(kSerialPortPattern);
    ASSERT_EQ(builtIn.size(), 32u);
    EXPECT_EQ(builtIn.front(), "/dev/ttyS0");
    EXPECT_EQ(builtIn[10], "/dev/ttyS10");
    EXPECT_EQ(builtIn.back(), "/dev/ttyS31");

    // ';' separates items and empty items vanish; "[a-b]" expands an inclusive decimal range with
    // the text around it repeated; a reversed range gives nothing, and bounds that are not small
    // non-negative numbers leave the item as a literal name.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"/dev/a;/dev/b[2-3]x;;/dev/c", {"/dev/a", "/dev/b2x", "/dev/b3x", "/dev/c"}},
        {"/dev/u[5-3]", {}},
        {"/dev/u[7-7]", {"/dev/u7"}},
        {"/dev/u[a-b]", {"/dev/u[a-b]"}},
        {"/dev/u[1-99999999999999]", {"/dev/u[1-99999999999999]"}},  // not a small number: kept as a name
        {"/dev/u[-1-2]", {"/dev/u[-1-2]"}},
        {"", {}},
    };
    for (const auto& [pattern, names] : cases)
        EXPECT_EQ(ExpandPortPattern(pattern), names) << pattern;
    // One range stands for at most 256 ports.
    EXPECT_EQ(ExpandPortPattern("/dev/u[0-9999]").size(), 256u);
}

}  // namespace
