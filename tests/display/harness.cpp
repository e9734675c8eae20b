#include "tests/display/harness.h"

#include <X11/IntrinsicP.h>
#include <X11/CompositeP.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "device/device.h"
#include "tests/support/patience.h"
#include "tests/support/program_state.h"
#include "ui/mainwin_x.h"
#include "ui/settime_x.h"
#include "ui/startup_x.h"
#include "ui/views_x.h"
#include "util/helpview_x.h"
#include "util/pixmaps_x.h"
#include "util/resources_x.h"
#include "util/settings.h"
#include "util/system.h"
#include "util/widgets_x.h"

#include "config/scrollpage_x.h"

namespace harness {

namespace {

void WakeUp(XtPointer client, XtIntervalId*)
{
    *static_cast<bool*>(client) = true;
}

// Dispatches one event or due timer, waiting at most ms for one.
void DispatchOne(int ms)
{
    bool woke = false;
    XtIntervalId timer = XtAppAddTimeOut(AppContext, static_cast<unsigned long>(ms), WakeUp, &woke);
    XtAppProcessEvent(AppContext, XtIMAll);
    if (!woke)
        XtRemoveTimeOut(timer);
}

std::string ScreenshotDir()
{
    const char* dir = std::getenv("ORTEL_SCREENSHOTS");
    return dir && *dir ? dir : "screenshots";
}

// Bit position and width of a visual's colour mask.
void MaskShape(unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    if (!mask)
        return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}

unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    int shift, bits;
    MaskShape(mask, shift, bits);
    if (!bits)
        return 0;
    unsigned long value = (pixel & mask) >> shift;
    return static_cast<unsigned char>(value * 255 / ((1UL << bits) - 1));
}

// Closes every dialog below w that is open: the managed children of its
// dialog shells, popups included.  (Gadgets have neither children nor
// popups.)
void CloseDialogs(Widget w)
{
    if (!XtIsWidget(w))
        return;
    if (XtIsComposite(w)) {
        const auto& composite = reinterpret_cast<CompositeWidget>(w)->composite;
        const std::vector<Widget> children(composite.children, composite.children + composite.num_children);
        for (Widget child : children) {
            if (XmIsDialogShell(w) && XtIsManaged(child))
                XtUnmanageChild(child);
            CloseDialogs(child);
        }
    }
    const std::vector<Widget> popups(w->core.popup_list, w->core.popup_list + w->core.num_popups);
    for (Widget popup : popups)
        CloseDialogs(popup);
}

// The widget code's state back to a fresh start, before each test that
// resets the program's state: no dialog open and the start-up boxes as at
// start (the dialog objects go with DropDialogs).
void ResetDisplayState()
{
    if (!AppShell)
        return;
    ResetStartupState();
    CloseDialogs(AppShell);
}

}  // namespace

void OpenApp()
{
    if (AppShell)
        return;
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "display tests run under tests/xvfb-run.sh";
    static char name[] = "ortelcraft";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    ProgName = name;
    AppShell = XtVaOpenApplication(&AppContext, "Ortelcraft", nullptr, 0, &argc, argv, nullptr,
                                   applicationShellWidgetClass, nullptr);
    ASSERT_NE(AppShell, nullptr);
    LoadResources();
    AddStateReset(ResetDisplayState);
    ASSERT_STRNE(AppRes.waittitle, "")
        << "application resources not found: XAPPLRESDIR must name the share/ folder";
}

Widget OpenAppWithMainForm(int width, int height)
{
    OpenApp();
    if (Widget form = MainWindowForm())
        return form;
    Widget form = XmCreateForm(AppShell, const_cast<char*>("Mainwindow"), nullptr, 0);
    XtVaSetValues(form, XmNwidth, width, XmNheight, height, nullptr);
    XtManageChild(form);
    XtRealizeWidget(AppShell);
    PrepareBitmaps();
    EXPECT_TRUE(PumpUntil([&] { return Viewable(form); })) << "the main form did not show";
    return form;
}

void OpenMainWindow(int width, int height, const std::function<void()>& beforeViews)
{
    OpenApp();
    if (MainWindowForm())
        return;
    InitDeviceGroups();
    ProgramSettings().TreeView = 0;
    ProgramSettings().MainWidth = width;
    ProgramSettings().MainHeight = height;
    CreateMainWindow(AppShell);
    if (beforeViews)
        beforeViews();
    AddView_Large(0);
    AddView_Small(1);
    AddView_Detail(2);
    ShowView(DetailViewName);
    ApplyTreeView();
    EXPECT_TRUE(PumpUntil([] { return Viewable(MainWindowForm()); })) << "the main window did not show";
    Settle();
}

Widget Find(const std::string& path, Widget root)
{
    if (!root)
        root = AppShell;
    Widget w = root ? XtNameToWidget(root, path.c_str()) : nullptr;
    if (!w)
        ADD_FAILURE() << "no widget \"" << path << "\" below \"" << (root ? XtName(root) : "(none)")
                      << "\"";
    return w;
}

Widget DialogForm(const std::string& name)
{
    return AppShell ? XtNameToWidget(AppShell, (name + "_Shell." + name + "_Form").c_str()) : nullptr;
}

namespace {

// The message boxes and dialog forms in the application shell's dialog
// shells, in the order they were made.
std::vector<Widget> Boxes()
{
    std::vector<Widget> boxes;
    if (!AppShell)
        return boxes;
    for (Cardinal i = 0; i < AppShell->core.num_popups; ++i) {
        Widget shell = AppShell->core.popup_list[i];
        if (!XtIsComposite(shell) || shell->core.being_destroyed)
            continue;
        auto* composite = reinterpret_cast<CompositeWidget>(shell);
        for (Cardinal j = 0; j < composite->composite.num_children; ++j) {
            Widget child = composite->composite.children[j];
            if ((XmIsMessageBox(child) || XmIsForm(child)) && !child->core.being_destroyed)
                boxes.push_back(child);
        }
    }
    return boxes;
}

// The one widget of found; else a test failure naming what was looked for.
Widget OnlyOne(const std::vector<Widget>& found, const std::string& what)
{
    if (found.size() == 1)
        return found.front();
    ADD_FAILURE() << found.size() << " boxes " << what << ", expected one";
    return nullptr;
}

}  // namespace

std::vector<Widget> Children(Widget w)
{
    if (!w || !XtIsComposite(w))
        return {};
    auto* composite = reinterpret_cast<CompositeWidget>(w);
    return {composite->composite.children, composite->composite.children + composite->composite.num_children};
}

std::vector<Widget> BoxesNamed(const std::string& name)
{
    std::vector<Widget> named;
    for (Widget box : Boxes())
        if (name == XtName(box))
            named.push_back(box);
    return named;
}

Widget BoxNamed(const std::string& name)
{
    return OnlyOne(BoxesNamed(name), "\"" + name + "\"");
}

std::vector<Widget> ShownBoxesNamed(const std::string& name)
{
    std::vector<Widget> shown;
    for (Widget box : BoxesNamed(name))
        if (XtIsManaged(box))
            shown.push_back(box);
    return shown;
}

bool BoxShown(const std::string& name)
{
    return !ShownBoxesNamed(name).empty();
}

Widget ShownBox(const std::string& name)
{
    return OnlyOne(ShownBoxesNamed(name), "\"" + name + "\" shown");
}

Widget ShownBoxIfAny(const std::string& name)
{
    return BoxShown(name) ? ShownBox(name) : nullptr;
}

Widget AwaitBox(const std::string& name, int timeoutMs)
{
    PumpUntil([&] { return BoxShown(name); }, timeoutMs);
    return ShownBox(name);
}

Widget ShownBoxTitled(const std::string& title)
{
    std::vector<Widget> shown;
    for (Widget box : Boxes())
        if (XmIsMessageBox(box) && XtIsManaged(box) && DialogTitle(box) == title)
            shown.push_back(box);
    return OnlyOne(shown, "titled \"" + title + "\" shown");
}

void HideShownBoxes()
{
    for (Widget box : Boxes())
        if (XmIsMessageBox(box) && XtIsManaged(box))
            XtUnmanageChild(box);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (timeoutMs == kWaitLimit)
        timeoutMs = patience::LimitMs();
    unsigned long start = GetMilliseconds();
    XFlush(XtDisplay(AppShell));
    while (!done()) {
        unsigned long spent = MillisecondsBetween(start, GetMilliseconds());
        if (spent >= static_cast<unsigned long>(timeoutMs))
            return done();
        DispatchOne(std::min<int>(20, timeoutMs - static_cast<int>(spent)));
    }
    return true;
}

void Pump(int ms)
{
    // Ended by a timer of the program's own loop: whatever the program set
    // to happen before it (a timer due earlier, the events that came
    // first) has been handled when it runs, however late a loaded machine
    // runs them both.
    auto passed = std::make_shared<bool>(false);
    After(static_cast<unsigned long>(std::max(0, ms)), [passed] { *passed = true; });
    PumpUntil([&] { return *passed; });
}

void After(unsigned long ms, std::function<void()> proc)
{
    XtAppAddTimeOut(
        AppContext, ms,
        [](XtPointer client, XtIntervalId*) {
            std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(client));
            (*f)();
        },
        new std::function<void()>(std::move(proc)));
}

void Sync()
{
    XSync(XtDisplay(AppShell), False);
    while (XtAppPending(AppContext) & (XtIMXEvent | XtIMTimer))
        XtAppProcessEvent(AppContext, XtIMXEvent | XtIMTimer);
}

void Settle()
{
    Display* display = XtDisplay(AppShell);
    // Handling an event may ask for more (a map brings an exposure, an
    // exposure a drawing); a bound on the rounds keeps a program that
    // always has a due timer from holding the test here.
    for (int round = 0; round < 100; ++round) {
        XSync(display, False);
        if (XtAppPending(AppContext) & (XtIMXEvent | XtIMTimer)) {
            while (XtAppPending(AppContext) & (XtIMXEvent | XtIMTimer))
                XtAppProcessEvent(AppContext, XtIMXEvent | XtIMTimer);
            continue;
        }
        // Nothing queued: the toolkit's background work (a popup menu
        // finishes its posting so) runs now, when its loop would wait.  It
        // has all run when the loop sleeps until the wake-up; what it asked
        // of the server is then fetched by the next round.
        bool woke = false;
        XtIntervalId timer = XtAppAddTimeOut(AppContext, 1, WakeUp, &woke);
        XtAppProcessEvent(AppContext, XtIMAll);
        if (!woke) {
            XtRemoveTimeOut(timer);
            continue;
        }
        XSync(display, False);
        if (!(XtAppPending(AppContext) & (XtIMXEvent | XtIMTimer)))
            return;
    }
}

void Call(Widget w, const char* callbackName, XtPointer callData)
{
    XtCallCallbacks(w, callbackName, callData);
}

bool Sensitive(Widget w)
{
    return XtIsSensitive(w);
}

bool Managed(Widget w)
{
    return w && XtIsManaged(w);
}

Geometry GeometryOf(Widget w)
{
    Geometry g;
    XtVaGetValues(w, XmNx, &g.x, XmNy, &g.y, XmNwidth, &g.width, XmNheight, &g.height, nullptr);
    return g;
}

bool Viewable(Widget w)
{
    if (!w)
        return false;
    // A gadget shows in its parent's window when it is managed.
    if (!XtIsWidget(w))
        return XtIsManaged(w) && Viewable(XtParent(w));
    if (!XtIsRealized(w))
        return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attributes) &&
           attributes.map_state == IsViewable;
}

std::string XmText(XmString s)
{
    std::string text;
    if (!s)
        return text;
    XmStringContext context;
    if (!XmStringInitContext(&context, s))
        return text;
    char* segment = nullptr;
    XmStringCharSet tag = nullptr;
    XmStringDirection direction;
    Boolean separator = False;
    while (XmStringGetNextSegment(context, &segment, &tag, &direction, &separator)) {
        if (segment)
            text += segment;
        XtFree(segment);
        XtFree(tag);
        segment = nullptr;
        tag = nullptr;
        if (separator)
            break;
    }
    XmStringFreeContext(context);
    return text;
}

namespace {

std::string StringResource(Widget w, const char* resource)
{
    XmString s = nullptr;
    XtVaGetValues(w, resource, &s, nullptr);
    std::string text = XmText(s);
    if (s)
        XmStringFree(s);
    return text;
}

}  // namespace

std::string LabelText(Widget w)
{
    return StringResource(w, XmNlabelString);
}

std::string MessageText(Widget box)
{
    return StringResource(box, XmNmessageString);
}

std::string MessageLines(Widget box)
{
    XmString s = nullptr;
    XtVaGetValues(box, XmNmessageString, &s, nullptr);
    std::string out;
    XmStringContext context;
    if (s && XmStringInitContext(&context, s)) {
        char* segment = nullptr;
        XmStringCharSet tag = nullptr;
        XmStringDirection direction;
        Boolean separator = False;
        while (XmStringGetNextSegment(context, &segment, &tag, &direction, &separator)) {
            out += segment ? segment : "";
            if (separator)
                out += '\n';
            XtFree(segment);
            XtFree(tag);
            segment = nullptr;
            tag = nullptr;
        }
        XmStringFreeContext(context);
    }
    if (s)
        XmStringFree(s);
    return out;
}

std::string DialogTitle(Widget w)
{
    return StringResource(w, XmNdialogTitle);
}

std::vector<std::string> ListItems(Widget list)
{
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(XmText(items[i]));
    return texts;
}

// ---------------------------------------------------------------- PNG

namespace {

std::uint32_t Crc32(const unsigned char* data, std::size_t n, std::uint32_t crc = 0)
{
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    Put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc32(body.data(), body.size()));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb)
{
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3)
        return false;
    // Scan lines with filter byte 0, stored in uncompressed deflate blocks.
    std::vector<unsigned char> raw;
    std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * row),
                   rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    for (std::size_t pos = 0; pos < raw.size() || raw.empty();) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n & 0xFF));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n & 0xFF));
        z.push_back(static_cast<unsigned char>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
        if (last)
            break;
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});

    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

std::string Screenshot(Widget w, const std::string& name)
{
    if (!XtIsRealized(w))
        return "";
    Widget shell = w;
    while (shell && !XtIsShell(shell))
        shell = XtParent(shell);
    Display* display = XtDisplay(w);
    if (shell)
        XRaiseWindow(display, XtWindow(shell));
    Settle();  // the raised window's exposures handled: it has drawn itself
    XmUpdateDisplay(w);

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, XtWindow(w), &attributes))
        return "";
    // Only the part of the window that lies on the screen can be read.
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, XtWindow(w), attributes.root, 0, 0, &rootX, &rootY, &child);
    int width = std::min(attributes.width, WidthOfScreen(attributes.screen) - rootX);
    int height = std::min(attributes.height, HeightOfScreen(attributes.screen) - rootY);
    if (rootX < 0 || rootY < 0 || width <= 0 || height <= 0)
        return "";
    XImage* image = XGetImage(display, XtWindow(w), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return "";
    Visual* visual = attributes.visual;
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            rgb.push_back(Channel(pixel, visual->red_mask));
            rgb.push_back(Channel(pixel, visual->green_mask));
            rgb.push_back(Channel(pixel, visual->blue_mask));
        }
    }
    XDestroyImage(image);

    std::string dir = ScreenshotDir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string path = dir + "/" + name + ".png";
    return WritePng(path, width, height, rgb) ? path : "";
}

namespace {

// Sends a client message about the shell's window of this type with two
// data words to target.
void SendClientMessage(Widget shell, const char* type, long first, long second, Window target, long mask)
{
    Display* display = XtDisplay(shell);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = XtWindow(shell);
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, target, False, mask, &event);
    XFlush(display);
}

}  // namespace

void SendDeleteWindow(Widget shell)
{
    SendClientMessage(shell, "WM_PROTOCOLS",
                      static_cast<long>(XInternAtom(XtDisplay(shell), "WM_DELETE_WINDOW", False)), CurrentTime,
                      XtWindow(shell), NoEventMask);
}

namespace {

// The nanoseconds that the threads of the process ran on a processor and
// waited for one.
std::pair<long long, long long> ProcessorNs(const std::string& pid)
{
    std::pair<long long, long long> sum{0, 0};
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        long long running = 0, waiting = 0;
        if (in >> running >> waiting) {
            sum.first += running;
            sum.second += waiting;
        }
    }
    return sum;
}

// The display server: xvfb-run.sh's other child.
std::string DisplayServerPid()
{
    const std::string parent = std::to_string(getppid());
    std::ifstream children("/proc/" + parent + "/task/" + parent + "/children");
    for (std::string pid; children >> pid;) {
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "Xvfb")
            return pid;
    }
    return "";
}

// This process's and its display server's: ran, waited.
std::pair<double, double> ProcessorMs()
{
    static const std::string server = DisplayServerPid();
    std::pair<long long, long long> ns = ProcessorNs(std::to_string(getpid()));
    if (!server.empty()) {
        const std::pair<long long, long long> more = ProcessorNs(server);
        ns.first += more.first;
        ns.second += more.second;
    }
    return {static_cast<double>(ns.first) / 1e6, static_cast<double>(ns.second) / 1e6};
}

}  // namespace

double ProcessorWaitMs()
{
    return ProcessorMs().second;
}

double ProcessorRunMs()
{
    return ProcessorMs().first;
}

namespace {

// Gives each key that the words name (xdotool's names, "ctrl+F1" or
// "0xff6a") and that has no key of the keyboard a key of its own, for good.
// xdotool would lend it a spare key and take it back at once: a program
// that reads the press after that reads another key, or none.
void GiveKeysAKey(const std::vector<std::string>& words)
{
    Display* display = XtDisplay(AppShell);
    bool changed = false;
    for (const std::string& word : words) {
        if (word.empty() || word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_+") !=
                                std::string::npos)
            continue;
        for (std::size_t at = 0; at <= word.size();) {
            std::size_t end = std::min(word.find('+', at), word.size());
            const std::string name = word.substr(at, end - at);
            at = end + 1;
            KeySym sym = name.starts_with("0x") ? std::strtoul(name.c_str(), nullptr, 16) : XStringToKeysym(name.c_str());
            if (sym == NoSymbol || XKeysymToKeycode(display, sym) != 0)
                continue;
            int min = 0, max = 0, perKey = 0;
            XDisplayKeycodes(display, &min, &max);
            KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &perKey);
            if (!map)
                continue;
            for (int code = max; code >= min; --code) {
                const KeySym* syms = map + static_cast<std::ptrdiff_t>(code - min) * perKey;
                if (std::all_of(syms, syms + perKey, [](KeySym s) { return s == NoSymbol; })) {
                    KeySym both[2] = {sym, sym};
                    XChangeKeyboardMapping(display, code, 2, both, 1);
                    changed = true;
                    break;
                }
            }
            XFree(map);
        }
    }
    if (changed)
        Sync();  // the mapping's notice handled: the toolkit knows the keys
}

}  // namespace

int Xdotool(std::initializer_list<std::string> args)
{
    GiveKeysAKey(std::vector<std::string>(args));
    XSync(XtDisplay(AppShell), False);
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp("xdotool", argv.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;
    // Keep serving the display while xdotool runs: it may wait for us.
    int status = 0;
    if (!PumpUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; })) {
        ADD_FAILURE() << "xdotool did not end";
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // xdotool waits for the server to take all its requests before it ends:
    // a round trip of ours now brings every event its input caused, and
    // they are handled before the test looks at their effect.
    Sync();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool FocusWidget(Widget w)
{
    Widget shell = w;
    while (shell && !XtIsShell(shell))
        shell = XtParent(shell);
    // The server refuses the focus to a window that is not mapped yet.
    if (!shell || !PumpUntil([shell] { return Viewable(shell); })) {
        ADD_FAILURE() << "the window of \"" << (w ? XtName(w) : "(none)") << "\" did not show: no keyboard focus";
        return false;
    }
    XSetInputFocus(XtDisplayOfObject(w), XtWindow(shell), RevertToParent, CurrentTime);
    Sync();
    // A field below a page's visible part is scrolled to first, as a user
    // would: the toolkit gives the focus only to what is in view.
    ShowOnPage(w);
    XmProcessTraversal(w, XmTRAVERSE_CURRENT);
    // The focus goes to w or, for a compound widget (a scale, a box), to
    // its part that takes keys.
    const auto inside = [w](Widget focus) {
        while (focus && focus != w)
            focus = XtParent(focus);
        return focus == w;
    };
    const bool focused = PumpUntil([&] { return HasFocus(w) && inside(XmGetFocusWidget(w)); });
    EXPECT_TRUE(focused) << "\"" << XtName(w) << "\" did not get the keyboard focus (it has \""
                         << (XmGetFocusWidget(w) ? XtName(XmGetFocusWidget(w)) : "(none)") << "\"; the window "
                         << (HasFocus(w) ? "has" : "has not") << " the X focus: " << FocusWindow() << " for "
                         << XtWindow(shell) << ")";
    // The focus events that came with it are handled before the first key.
    Sync();
    return focused;
}

std::vector<Widget> TabCycle(Widget start, int maxSteps)
{
    FocusWidget(start);
    std::vector<Widget> order;
    Widget now = XmGetFocusWidget(start);
    for (int step = 0; now && step < maxSteps; ++step) {
        order.push_back(now);
        Xdotool({"key", "Tab"});
        const Widget before = now;
        PumpUntil([&] { return XmGetFocusWidget(start) != before; });
        now = XmGetFocusWidget(start);
        if (now == order.front() || now == before)
            break;
    }
    return order;
}

namespace {

// w's place in form; what lies in a scrolled page as if it were not
// scrolled (the page's offset in its clip window left out).
XRectangle PlaceIn(Widget w, Widget form)
{
    Position formX = 0, formY = 0, x = 0, y = 0;
    XtTranslateCoords(form, 0, 0, &formX, &formY);
    XtTranslateCoords(w, 0, 0, &x, &y);
    int dx = x - formX, dy = y - formY;
    for (Widget p = w; p && p != form; p = XtParent(p))
        if (XtParent(p) && std::string(XtName(XtParent(p))) == "ClipWindow") {
            Position scrolledX = 0, scrolledY = 0;
            XtVaGetValues(p, XmNx, &scrolledX, XmNy, &scrolledY, nullptr);
            dx -= scrolledX;
            dy -= scrolledY;
        }
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    return {static_cast<short>(dx), static_cast<short>(dy), width, height};
}

std::string Where(const XRectangle& r)
{
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height) + ")";
}

// Whether b comes before a in reading order: wholly above it, or on its
// line and left of it.
bool Before(const XRectangle& b, const XRectangle& a)
{
    if (b.y + b.height <= a.y)
        return true;
    if (a.y + a.height <= b.y)
        return false;
    return b.x < a.x;
}

}  // namespace

std::vector<Widget> TabRoundInReadingOrder(Widget form, Widget start, const std::vector<Widget>& buttons)
{
    std::vector<Widget> round = TabCycle(start);
    auto last = std::find(round.begin(), round.end(), buttons.back());
    EXPECT_TRUE(last != round.end()) << XtName(buttons.back()) << " is not reached in the round "
                                     << ::testing::PrintToString(Names(round));
    if (last == round.end())
        return round;
    std::rotate(round.begin(), last + 1, round.end());
    const std::size_t fields = round.size() - std::min(round.size(), buttons.size());
    EXPECT_EQ(Names({round.begin() + static_cast<std::ptrdiff_t>(fields), round.end()}), Names(buttons))
        << "the round: " << ::testing::PrintToString(Names(round));
    for (std::size_t i = 1; i < fields; ++i)
        EXPECT_FALSE(Before(PlaceIn(round[i], form), PlaceIn(round[i - 1], form)))
            << "Tab goes back from " << XtName(XtParent(round[i - 1])) << "." << XtName(round[i - 1]) << " "
            << Where(PlaceIn(round[i - 1], form)) << " to " << XtName(XtParent(round[i])) << "." << XtName(round[i])
            << " " << Where(PlaceIn(round[i], form));
    return round;
}

std::vector<std::string> Names(const std::vector<Widget>& widgets)
{
    std::vector<std::string> names;
    for (Widget w : widgets)
        names.emplace_back(w ? XtName(w) : "(none)");
    return names;
}

void ClickWidget(Widget w, int button)
{
    EXPECT_TRUE(PumpUntil([w] { return Viewable(w); })) << "\"" << XtName(w) << "\" is not on the screen to be clicked";
    Dimension width = 0, height = 0;
    Position x0 = 0, y0 = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    if (!XtIsWidget(w))  // a gadget sits in its parent's window
        XtVaGetValues(w, XmNx, &x0, XmNy, &y0, nullptr);
    Display* display = XtDisplayOfObject(w);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, XtWindowOfObject(w), DefaultRootWindow(display), x0 + width / 2,
                          y0 + height / 2, &x, &y, &child);
    EXPECT_EQ(Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)}), 0);
    Settle();
}

namespace {

// The window named by the property `check` of window w, or None (also when
// w is gone).
Window CheckWindowOf(Display* display, Window w, Atom check)
{
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window found = None;
    if (XGetWindowProperty(display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        count == 1 && data)
        found = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

// A window manager runs: the root names its check window, and that window
// is there and names itself.  (One that was killed leaves the root's
// property behind, naming a window that is gone.)
bool WindowManagerManages(Display* display)
{
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window wm = CheckWindowOf(display, DefaultRootWindow(display), check);
    return wm != None && CheckWindowOf(display, wm, check) == wm;
}

// The parent of window w; None when w is gone.
Window ParentWindow(Window w)
{
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(XtDisplay(AppShell), w, &root, &parent, &children, &count))
        return None;
    if (children)
        XFree(children);
    return parent;
}

// The shown top-level windows of ours below w: its shells and its popups'
// that a window manager manages (no menus).
void ShownTopLevels(Widget w, std::vector<Window>& out)
{
    if (!XtIsWidget(w) || w->core.being_destroyed)
        return;
    if (XtIsWMShell(w) && Viewable(w)) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attributes) && !attributes.override_redirect)
            out.push_back(XtWindow(w));
    }
    if (XtIsComposite(w)) {
        const auto& composite = reinterpret_cast<CompositeWidget>(w)->composite;
        for (Cardinal i = 0; i < composite.num_children; ++i)
            ShownTopLevels(composite.children[i], out);
    }
    for (Cardinal i = 0; i < w->core.num_popups; ++i)
        ShownTopLevels(w->core.popup_list[i], out);
}

// Whether every shown top-level window of ours sits in a window manager's
// frame (framed) or every one straight on the root window (not framed).
bool TopLevelsFramed(bool framed)
{
    std::vector<Window> windows;
    ShownTopLevels(AppShell, windows);
    for (Window w : windows) {
        const Window parent = ParentWindow(w);
        if (parent == None || (parent != DefaultRootWindow(XtDisplay(AppShell))) != framed)
            return false;
    }
    return true;
}

}  // namespace

WindowManager::WindowManager()
{
    OpenApp();
    Display* display = XtDisplay(AppShell);
    const std::string name = DisplayString(display);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", name.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    pid_ = pid;
    if (pid < 0) {
        ADD_FAILURE() << "cannot start the window manager";
        return;
    }
    running_ = PumpUntil([display] { return WindowManagerManages(display); });
    EXPECT_TRUE(running_) << "openbox did not take the screen (scripts/deps.sh test installs it)";
    // It takes over the windows that are on the screen after it took the
    // screen: each one is framed.
    EXPECT_TRUE(running_ && PumpUntil([] { return TopLevelsFramed(true); }))
        << "openbox did not frame the windows on the screen";
    Settle();
}

WindowManager::~WindowManager()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Ended on its own, it gives the screen back (focus, properties).
    bool ended = false;
    PumpUntil([&] { return ended = waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    Display* display = XtDisplay(AppShell);
    PumpUntil([display] { return !WindowManagerManages(display); });
    // It gave every window back to the root window as it went.
    EXPECT_TRUE(PumpUntil([] { return TopLevelsFramed(false); })) << "windows left in the window manager's frames";
    Settle();
}

void CloseByWindowManager(Widget shell)
{
    // Source 2: a pager or a tool, which the window manager obeys as a user.
    SendClientMessage(shell, "_NET_CLOSE_WINDOW", CurrentTime, 2, DefaultRootWindow(XtDisplay(shell)),
                      SubstructureRedirectMask | SubstructureNotifyMask);
}

Window FocusWindow()
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(XtDisplay(AppShell), &focus, &revert);
    return focus;
}

bool HasFocus(Widget w)
{
    Widget shell = w;
    while (shell && !XtIsShell(shell))
        shell = XtParent(shell);
    if (!shell || !XtIsRealized(shell))
        return false;
    for (Window at = FocusWindow(); at != None && at != PointerRoot;) {
        if (at == XtWindow(shell))
            return true;
        const Window parent = ParentWindow(at);
        if (parent == DefaultRootWindow(XtDisplay(shell)))
            return false;
        at = parent;
    }
    return false;
}

bool WindowManagerSettle()
{
    // The window manager answers a request for a window's frame sizes by
    // setting them on the window; it takes requests in turn, so when the
    // answer is there it has handled all that came before.
    Display* display = XtDisplay(AppShell);
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = False;
    const Window probe = XCreateWindow(display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                       CWOverrideRedirect, &attributes);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = probe;
    e.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    const bool answered = PumpUntil([&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, probe, extents, 0, 4, False, AnyPropertyType, &type, &format, &count, &after,
                           &data);
        if (data)
            XFree(data);
        return type != None;
    });
    XDestroyWindow(display, probe);
    Settle();
    return answered;
}

Time ServerTime()
{
    // A property change on a window of its own comes back with the
    // server's time.
    Display* display = XtDisplay(AppShell);
    const Window clock = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                                       InputOnly, CopyFromParent, 0, nullptr);
    XSelectInput(display, clock, PropertyChangeMask);
    const Atom atom = XInternAtom(display, "ORTEL_TEST_CLOCK", False);
    XChangeProperty(display, clock, atom, XA_INTEGER, 32, PropModeReplace, nullptr, 0);
    XEvent e{};
    XWindowEvent(display, clock, PropertyChangeMask, &e);
    XDestroyWindow(display, clock);
    return e.xproperty.time;
}

void LetClickTimePass(unsigned long ms)
{
    if (ms == 0)
        ms = static_cast<unsigned long>(XtGetMultiClickTime(XtDisplay(AppShell)));
    const Time start = ServerTime();
    EXPECT_TRUE(PumpUntil([&] { return ServerTime() - start > ms; })) << "the server's clock stands still";
}

}  // namespace harness
