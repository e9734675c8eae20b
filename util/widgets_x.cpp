#include "util/widgets_x.h"

#include <X11/IntrinsicP.h>
#include <X11/Xatom.h>
#include <Xm/CascadeB.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/ArrowB.h>
#include <Xm/ArrowBG.h>
#include <Xm/ComboBox.h>
#include <Xm/Scale.h>
#include <Xm/List.h>
#include <Xm/Text.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/ToggleBG.h>
#include <Xm/RowColumn.h>
#include <Xm/RowColumnP.h>
#include <Xm/PrimitiveP.h>
#include <Xm/ManagerP.h>
#include <Xm/GadgetP.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Transfer.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "util/dragids.h"
#include "util/items.h"
#include "util/resources.h"
#include "util/secret.h"
#include "util/system.h"

XtAppContext AppContext = nullptr;
Widget AppShell = nullptr;

Widget MainWindowForm()
{
    return AppShell ? XtNameToWidget(AppShell, "Mainwindow") : nullptr;
}

XmString MakeXmString(const char* text)
{
    const std::string shown = DisplayText(text ? text : "");
    return XmStringCreateLtoR(const_cast<char*>(shown.c_str()), const_cast<char*>(XmFONTLIST_DEFAULT_TAG));
}

XmString MakeXmStringLocalized(const char* text)
{
    const std::string shown = DisplayText(text ? text : "");
    return XmStringCreateLocalized(const_cast<char*>(shown.c_str()));
}

// ---------------------------------------------------------------- shells

Widget CreateShellForm(const char* name, int width, int height, Widget& shell)
{
    bool fixed = width > 0 && height > 0;
    // The shell keeps the geometry text without copying it.
    static std::set<std::string> geometries;
    const std::string& geometry =
        *geometries.insert(std::to_string(width) + "x" + std::to_string(height) + "+0+0").first;
    Args shellArgs;
    if (fixed) {
        shellArgs.Add(XmNgeometry, reinterpret_cast<XtArgVal>(geometry.c_str()));
        shellArgs.Add(XmNallowShellResize, False);
    }
    std::string shellName = std::string(name) + "_Shell";
    shell = XmCreateDialogShell(AppShell, const_cast<char*>(shellName.c_str()), shellArgs.List(),
                                shellArgs.Count());

    Args formArgs;
    if (width > 0) {
        formArgs.Add(XmNwidth, width);
        formArgs.Add(XmNresizeWidth, False);
    } else {
        formArgs.Add(XmNresizeWidth, True);
    }
    if (height > 0) {
        formArgs.Add(XmNheight, height);
        formArgs.Add(XmNresizeHeight, False);
    } else {
        formArgs.Add(XmNresizeHeight, True);
    }
    formArgs.Add(XmNresizePolicy, fixed ? XmRESIZE_NONE : XmRESIZE_ANY);
    formArgs.Add(XmNautoUnmanage, False);
    std::string formName = std::string(name) + "_Form";
    return XmCreateForm(shell, const_cast<char*>(formName.c_str()), formArgs.List(),
                        formArgs.Count());
}

namespace {

Atom DeleteWindowAtom(Widget shell)
{
    return XmInternAtom(XtDisplay(shell), const_cast<char*>("WM_DELETE_WINDOW"), False);
}

// The window manager's close of a message box: as a click on its Cancel
// (the "No" of a question), or on its OK when it has no Cancel.
void MessageBoxClosed(Widget shell, XtPointer, XtPointer call)
{
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(shell, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    if (count == 0 || !XmIsMessageBox(children[0]))
        return;
    Widget box = children[0];
    if (!XtIsManaged(box))
        return;
    for (unsigned char child : {XmDIALOG_CANCEL_BUTTON, XmDIALOG_OK_BUTTON}) {
        Widget button = XmMessageBoxGetChild(box, child);
        if (button && XtIsManaged(button)) {
            XmPushButtonCallbackStruct click{};
            click.reason = XmCR_ACTIVATE;
            click.event = call ? static_cast<XmAnyCallbackStruct*>(call)->event : nullptr;
            click.click_count = 1;
            XtCallCallbacks(button, XmNactivateCallback, &click);
            return;
        }
    }
    XtUnmanageChild(box);
}

}  // namespace

void SetCloseHandler(Widget shell, XtCallbackProc proc, XtPointer data)
{
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    Atom deleteWindow = DeleteWindowAtom(shell);
    XmRemoveWMProtocolCallback(shell, deleteWindow, MessageBoxClosed, nullptr);
    XmAddWMProtocolCallback(shell, deleteWindow, proc, data);
}

// ---------------------------------------------------------------- message boxes

namespace {

Widget CreateMessageBox(Pixmap pixmap, const char* text, const char* title, XtCallbackProc ok,
                        XtCallbackProc cancel, XtCallbackProc help)
{
    XmString message = MakeXmString(text);
    XmString dialogTitle = MakeXmString(title);
    Args args;
    args.Add(XmNdialogTitle, reinterpret_cast<XtArgVal>(dialogTitle));
    args.Add(XmNmessageString, reinterpret_cast<XtArgVal>(message));
    args.Add(XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    if (pixmap != None)
        args.Add(XmNsymbolPixmap, static_cast<XtArgVal>(pixmap));
    Widget box = XmCreateMessageDialog(AppShell, const_cast<char*>(title ? title : ""), args.List(),
                                       args.Count());
    TabThroughMessageBox(box);
    XmStringFree(message);
    XmStringFree(dialogTitle);
    // Closed by the window manager, it answers as its Cancel or OK button
    // (SetCloseHandler puts a handler of the caller's in its place).
    Widget shell = XtParent(box);
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XmAddWMProtocolCallback(shell, DeleteWindowAtom(shell), MessageBoxClosed, nullptr);

    struct ButtonSpec {
        unsigned char child;
        const char* callback;
        const char* labelResource;
        XtCallbackProc proc;
        const char* word;
    };
    const ButtonSpec buttons[] = {
        {XmDIALOG_OK_BUTTON, XmNokCallback, XmNokLabelString, ok, AppRes.okstring},
        {XmDIALOG_CANCEL_BUTTON, XmNcancelCallback, XmNcancelLabelString, cancel, AppRes.cancelstring},
        {XmDIALOG_HELP_BUTTON, XmNhelpCallback, XmNhelpLabelString, help, AppRes.helpstring},
    };
    for (const ButtonSpec& b : buttons) {
        if (b.proc) {
            XtAddCallback(box, b.callback, b.proc, box);
            XmString word = MakeXmString(b.word);
            XtVaSetValues(box, b.labelResource, word, nullptr);
            XmStringFree(word);
        } else {
            XtUnmanageChild(XmMessageBoxGetChild(box, b.child));
        }
    }
    return box;
}

}  // namespace

void ShowMessage(Widget& box, Pixmap pixmap, const char* text, const char* title,
                 XtCallbackProc ok, XtCallbackProc cancel, XtCallbackProc help)
{
    if (!box) {
        box = CreateMessageBox(pixmap, text, title, ok, cancel, help);
        return;
    }
    unsigned char alignment = XmALIGNMENT_BEGINNING;
    XtVaGetValues(box, XmNmessageAlignment, &alignment, nullptr);
    XmString message = MakeXmString(text);
    XtVaSetValues(box, XmNmessageString, message, XmNmessageAlignment, alignment, nullptr);
    XmStringFree(message);
    if (pixmap != None)
        SetLabelPixmap(XmMessageBoxGetChild(box, XmDIALOG_SYMBOL_LABEL), pixmap);
}

namespace {

void IgnoreProgressClose(Widget, XtPointer, XtPointer) {}

}  // namespace

void PrepareProgressBox(Widget& box, Pixmap pixmap, const char* title)
{
    bool made = box != nullptr;
    ShowMessage(box, pixmap, "", title, nullptr, nullptr, nullptr);
    if (!made) {
        XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_SEPARATOR));
        XtVaSetValues(box, XmNautoUnmanage, False, nullptr);
        SetCloseHandler(XtParent(box), IgnoreProgressClose, nullptr);
    }
}

void ShowProgressText(Widget box, const char* title, const std::string& text)
{
    if (!box)
        return;
    ShowMessage(box, None, text.c_str(), title, nullptr, nullptr, nullptr);
    if (!XtIsManaged(box)) {
        XtManageChild(box);
        ForceDialog(box);
    }
    XmUpdateDisplay(box);
}

void HideBox(Widget box)
{
    if (box && XtIsManaged(box)) {
        XtUnmanageChild(box);
        XFlush(XtDisplay(box));
    }
}

// ---------------------------------------------------------------- ForceDialog

bool WindowIsViewable(Widget w)
{
    XWindowAttributes attributes;
    return XtIsRealized(w) && XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attributes) &&
           attributes.map_state == IsViewable;
}

namespace {

void NoteDestroyed(Widget, XtPointer client, XtPointer)
{
    *static_cast<bool*>(client) = true;
}

void NoteTimeout(XtPointer client, XtIntervalId*)
{
    *static_cast<bool*>(client) = true;
}

}  // namespace

void ForceDialog(Widget w)
{
    Widget shell = w;
    while (shell && !XtIsShell(shell))
        shell = XtParent(shell);
    Widget top = shell ? XtParent(shell) : nullptr;
    while (top && !XtIsTopLevelShell(top))
        top = XtParent(top);
    Widget update = top ? top : w;

    if (shell && top && XtIsRealized(shell) && XtIsRealized(top)) {
        XtAppContext app = XtWidgetToApplicationContext(w);
        bool destroyed = false;
        bool timedOut = false;
        XtAddCallback(w, XmNdestroyCallback, NoteDestroyed, &destroyed);
        XtIntervalId timer = XtAppAddTimeOut(app, kForceDialogLimitMs, NoteTimeout, &timedOut);
        while (!destroyed && !timedOut && XtIsManaged(w) && !WindowIsViewable(shell) && WindowIsViewable(top)) {
            // One event, timer or input at a time, so that a timer (our own
            // limit among them) ends the wait as well as an event does.
            XtAppProcessEvent(app, XtIMAll);
        }
        if (!timedOut)
            XtRemoveTimeOut(timer);
        if (!destroyed)
            XtRemoveCallback(w, XmNdestroyCallback, NoteDestroyed, &destroyed);
    }
    XmUpdateDisplay(update);
}

// ---------------------------------------------------------------- labels

void SetDialogTitle(Widget w, const char* text)
{
    XmString title = MakeXmString(text);
    XtVaSetValues(w, XmNdialogTitle, title, nullptr);
    XmStringFree(title);
}

void SetLabelPixmap(Widget w, Pixmap pixmap)
{
    Pixmap before = XmUNSPECIFIED_PIXMAP;
    XtVaGetValues(w, XmNlabelPixmap, &before, nullptr);
    if (before == pixmap)
        return;
    XtVaSetValues(w, XmNlabelPixmap, pixmap, nullptr);
    // Its area cleared: the expose that follows draws the new picture.
    if (XtIsWidget(w)) {
        if (XtIsRealized(w))
            XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
        return;
    }
    Widget parent = XtParent(w);
    if (!XtIsRealized(parent))
        return;
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
    if (width > 0 && height > 0)
        XClearArea(XtDisplay(parent), XtWindow(parent), x, y, width, height, True);
}

void SetLabelText(Widget w, const char* text)
{
    unsigned char alignment = XmALIGNMENT_CENTER;
    XtVaGetValues(w, XmNalignment, &alignment, nullptr);
    XmString label = MakeXmString(text);
    XtVaSetValues(w, XmNlabelString, label, XmNalignment, alignment, nullptr);
    XmStringFree(label);
}

void TabReachesEveryControl(Widget w)
{
    if (!w || !XtIsComposite(w))
        return;
    if (XmIsRowColumn(w)) {
        unsigned char type = XmWORK_AREA;
        Boolean radio = False;
        XtVaGetValues(w, XmNrowColumnType, &type, XmNradioBehavior, &radio, nullptr);
        if (type != XmWORK_AREA || radio)
            return;  // a menu, an option menu or a radio box: one group
    }
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) {
        Widget child = children[i];
        if (XmIsPushButton(child) || XmIsPushButtonGadget(child) || XmIsToggleButton(child) ||
            XmIsToggleButtonGadget(child) || XmIsArrowButton(child) ||
            (XmIsScrollBar(child) && !XmIsScrolledWindow(w))) {
            unsigned char navigation = XmNONE;
            XtVaGetValues(child, XmNnavigationType, &navigation, nullptr);
            if (navigation == XmNONE)
                XtVaSetValues(child, XmNnavigationType, XmTAB_GROUP, nullptr);
        } else {
            TabReachesEveryControl(child);
        }
    }
}

// The toolkit's tab group bookkeeping for a change of a widget's navigation
// type (libXm exports it; no header declares it).
extern "C" Boolean _XmNavigSetValues(Widget current, Widget request, Widget new_widget, ArgList args,
                                     Cardinal* num_args);

namespace {

// The order Tab goes in under each root that has one (TabTarget).
std::map<Widget, std::vector<Widget>>& TabOrders()
{
    static std::map<Widget, std::vector<Widget>> orders;
    return orders;
}

void ForgetTabOrder(Widget root, XtPointer, XtPointer)
{
    TabOrders().erase(root);
}

// Where a widget's record holds its navigation type; nullptr for a widget
// that is not one of the toolkit's.
unsigned char* NavigationField(Widget w)
{
    if (XmIsPrimitive(w))
        return &reinterpret_cast<XmPrimitiveWidget>(w)->primitive.navigation_type;
    if (XmIsManager(w))
        return &reinterpret_cast<XmManagerWidget>(w)->manager.navigation_type;
    if (XmIsGadget(w))
        return &reinterpret_cast<XmGadget>(w)->gadget.navigation_type;
    return nullptr;
}

// Makes an unrealized widget's navigation type `to`, as XtSetValues would,
// without its round of every class's set_values procedure (a dialog's tab
// order sets it for each of its controls).  Before the widget has a window
// the toolkit's only work for the change is its tab group bookkeeping
// (_XmNavigSetValues, which the primitive, manager and gadget classes call
// from their set_values procedures): it gets the widget as it was and as
// it is.  Otherwise, or for a widget that is not one of the toolkit's,
// XtSetValues.
void SetNavigationType(Widget w, unsigned char to, std::vector<std::max_align_t>& before)
{
    unsigned char* field = XtIsRealized(w) ? nullptr : NavigationField(w);
    if (!field) {
        XtVaSetValues(w, XmNnavigationType, to, nullptr);
        return;
    }
    if (*field == to)
        return;
    const std::size_t size = XtClass(w)->core_class.widget_size;
    before.resize((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    std::memcpy(before.data(), w, size);
    *field = to;
    Cardinal none = 0;
    _XmNavigSetValues(reinterpret_cast<Widget>(before.data()), w, w, nullptr, &none);
}

// Exclusive tab groups go in the order they became ones: each is taken out
// (unless it is in no tab group yet, as most buttons) and put back at the end.
// A control made with navigation type XmNONE (the configuration fields'
// inputs are: TabInReadingOrder always follows them) takes one step only.
void MakeTabOrder(Widget root, const std::vector<Widget>& order)
{
    std::vector<std::max_align_t> record;
    for (Widget w : order) {
        if (!w)
            continue;
        const unsigned char* field = NavigationField(w);
        unsigned char navigation = XmNONE;
        if (field)
            navigation = *field;
        else
            XtVaGetValues(w, XmNnavigationType, &navigation, nullptr);
        if (navigation != XmNONE)
            SetNavigationType(w, XmNONE, record);
        SetNavigationType(w, XmEXCLUSIVE_TAB_GROUP, record);
    }
    auto [at, added] = TabOrders().insert_or_assign(root, order);
    std::erase(at->second, nullptr);
    if (added)
        XtAddCallback(root, XmNdestroyCallback, ForgetTabOrder, nullptr);
}

bool Within(Widget w, Widget ancestor)
{
    for (; w; w = XtParent(w))
        if (w == ancestor)
            return true;
    return false;
}

// Whether the keyboard can go to w: it and every parent up to its shell are
// managed and sensitive, and it takes the keyboard.
bool CanTakeKeyboard(Widget w)
{
    if (!w || w->core.being_destroyed || !XtIsSensitive(w))
        return false;
    Boolean traversal = True;
    XtVaGetValues(w, XmNtraversalOn, &traversal, nullptr);
    if (!traversal)
        return false;
    for (; w && !XtIsShell(w); w = XtParent(w))
        if (!XtIsManaged(w))
            return false;
    return w != nullptr;
}

// The controls under w that take the keyboard, in the order of the widget
// tree: a radio box, an option menu, a scale or a combo box as one (the
// keys move inside),
// a scrolled window's bars not at all (its list or text is the control).
void CollectControls(Widget w, const std::vector<Widget>& skip, std::vector<Widget>& controls)
{
    if (!XtIsComposite(w))
        return;
    const auto& composite = reinterpret_cast<CompositeWidget>(w)->composite;
    const WidgetList children = composite.children;
    const Cardinal count = composite.num_children;
    // A dialog's records are out of the processor's cache by the time its
    // order is made: each child's is asked for a few children ahead (its
    // class, and its list of children for a composite).
    constexpr Cardinal ahead = 4;
    const auto fetch = [](Widget child) {
        __builtin_prefetch(child);
        __builtin_prefetch(&reinterpret_cast<CompositeWidget>(child)->composite);
    };
    for (Cardinal i = 0; i < count && i < ahead; ++i)
        fetch(children[i]);
    for (Cardinal i = 0; i < count; ++i) {
        if (i + ahead < count)
            fetch(children[i + ahead]);
        Widget child = children[i];
        if (std::find(skip.begin(), skip.end(), child) != skip.end())
            continue;
        if (XmIsRowColumn(child)) {
            const unsigned char type = RC_Type(child);
            const bool radio = RC_RadioBehavior(child);
            if (type == XmMENU_OPTION || (type == XmWORK_AREA && radio))
                controls.push_back(child);
            else if (type == XmWORK_AREA)
                CollectControls(child, skip, controls);
        } else if (XmIsScale(child) || XmIsComboBox(child)) {
            controls.push_back(child);  // its own keys move inside
        } else if (XmIsScrollBar(child)) {
            if (!XmIsScrolledWindow(w))
                controls.push_back(child);  // a slider
        } else if (XmIsPushButton(child) || XmIsPushButtonGadget(child) || XmIsToggleButton(child) ||
                   XmIsToggleButtonGadget(child) || XmIsArrowButton(child) || XmIsArrowButtonGadget(child) ||
                   XmIsTextField(child) || XmIsText(child) || XmIsList(child)) {
            controls.push_back(child);
        } else {
            CollectControls(child, skip, controls);
        }
    }
}

}  // namespace

void TabInReadingOrder(Widget root, const std::vector<Widget>& last)
{
    std::vector<Widget> order;
    CollectControls(root, last, order);
    order.insert(order.end(), last.begin(), last.end());
    MakeTabOrder(root, order);
}

Widget TabTarget(Widget focus, bool forward)
{
    if (!focus)
        return nullptr;
    for (const auto& [root, order] : TabOrders()) {
        if (!Within(focus, root))
            continue;
        // The tab group the focus is in: the control, or the radio box or
        // option menu that holds it.
        const auto here = std::find_if(order.begin(), order.end(), [&](Widget w) { return Within(focus, w); });
        if (here == order.end())
            return nullptr;
        const std::size_t n = order.size();
        const std::size_t start = static_cast<std::size_t>(here - order.begin());
        for (std::size_t step = 1; step < n; ++step) {
            Widget w = order[forward ? (start + step) % n : (start + n - step) % n];
            if (CanTakeKeyboard(w))
                return w;
        }
        return nullptr;
    }
    return nullptr;
}

namespace {

struct ShownOrder {
    std::vector<Widget> last;
};

// A control's place in the form.
XRectangle PlaceInForm(Widget w, Widget form)
{
    int x = 0, y = 0;
    for (Widget p = w; p && p != form; p = XtParent(p)) {
        Position px = 0, py = 0;
        XtVaGetValues(p, XmNx, &px, XmNy, &py, nullptr);
        x += px;
        y += py;
    }
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    return {static_cast<short>(x), static_cast<short>(y), width, height};
}

void OrderShownForm(Widget form, XtPointer client, XtPointer)
{
    const auto& last = static_cast<ShownOrder*>(client)->last;
    std::vector<Widget> controls;
    CollectControls(form, last, controls);
    std::vector<std::pair<XRectangle, Widget>> placed;
    for (Widget w : controls)
        placed.emplace_back(PlaceInForm(w, form), w);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first.y < b.first.y; });
    // Lines: a control whose top lies above the bottom of a line's first
    // control is on that line; a line goes left to right.
    auto start = placed.begin();
    while (start != placed.end()) {
        const int bottom = start->first.y + start->first.height;
        auto end = std::find_if(start, placed.end(), [&](const auto& p) { return p.first.y >= bottom; });
        std::stable_sort(start, end, [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
        start = end;
    }
    std::vector<Widget> order;
    for (const auto& p : placed)
        order.push_back(p.second);
    order.insert(order.end(), last.begin(), last.end());
    MakeTabOrder(form, order);
}

void FreeShownOrder(Widget, XtPointer client, XtPointer)
{
    delete static_cast<ShownOrder*>(client);
}

}  // namespace

void TabInReadingOrderWhenShown(Widget form, const std::vector<Widget>& last)
{
    auto* order = new ShownOrder{last};
    XtAddCallback(form, XmNmapCallback, OrderShownForm, order);
    XtAddCallback(form, XmNdestroyCallback, FreeShownOrder, order);
}

namespace {

void OrderMessageBoxTabs(Widget box, XtPointer, XtPointer)
{
    const Widget ok = XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON);
    const Widget cancel = XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON);
    const Widget help = XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON);
    std::vector<Widget> order, buttons;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(box, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) {
        Widget child = children[i];
        if (child == ok || child == cancel || child == help)
            continue;
        if (XmIsPushButton(child) || XmIsPushButtonGadget(child))
            buttons.push_back(child);  // laid out between OK and Cancel
        else if (XmIsToggleButton(child) || XmIsToggleButtonGadget(child) || XmIsTextField(child))
            order.push_back(child);
    }
    order.push_back(ok);
    order.insert(order.end(), buttons.begin(), buttons.end());
    order.push_back(cancel);
    order.push_back(help);
    MakeTabOrder(box, order);
    // The keyboard starts on the button chosen for it (SetMessageBoxDefault),
    // not on the first in the order.
    Widget initial = nullptr;
    XtVaGetValues(box, XmNinitialFocus, &initial, nullptr);
    if (initial && XtIsManaged(initial))
        XmProcessTraversal(initial, XmTRAVERSE_CURRENT);
}

}  // namespace

void TabThroughMessageBox(Widget box)
{
    XtRemoveCallback(box, XmNmapCallback, OrderMessageBoxTabs, nullptr);
    XtAddCallback(box, XmNmapCallback, OrderMessageBoxTabs, nullptr);
}

void MatchHeight(Widget w, Widget ref)
{
    Dimension height = 0;
    XtVaGetValues(ref, XmNheight, &height, nullptr);
    XtVaSetValues(w, XmNheight, height, nullptr);
}

namespace {

// A text field's value that was put in longer than X can draw: what the
// field shows of it, and the whole value.
struct WholeValue {
    bool cut = false;
    std::string shown;
    std::string whole;
};

// Set while SetTextFieldValue puts a value in, so that the guard below
// lets the program's own change through.
bool settingValue = false;

std::map<Widget, WholeValue>& WholeValues()
{
    static std::map<Widget, WholeValue> values;
    return values;
}

void ForgetWholeValue(Widget field, XtPointer, XtPointer)
{
    WholeValues().erase(field);
}

// A field showing a cut value takes from the user only a change of its
// whole text (select all, then type or delete): a change inside the shown
// part would silently drop the part that is not shown.
void GuardCutValue(Widget field, XtPointer, XtPointer call)
{
    if (settingValue)
        return;
    auto known = WholeValues().find(field);
    if (known == WholeValues().end() || !known->second.cut)
        return;
    auto* verify = static_cast<XmTextVerifyCallbackStruct*>(call);
    if (verify->startPos == 0 && verify->endPos == XmTextFieldGetLastPosition(field))
        known->second = WholeValue{};
    else
        verify->doit = False;
}

std::string ShownText(Widget field)
{
    char* text = XmTextFieldGetString(field);
    std::string value = text ? text : "";
    XtFree(text);
    return value;
}

}  // namespace

void SetTextFieldValue(Widget field, const std::string& value)
{
    auto& values = WholeValues();
    auto known = values.find(field);
    settingValue = true;
    if (value.size() <= TextFieldValueLimit) {
        if (known != values.end())
            known->second = WholeValue{};
        XmTextFieldSetString(field, const_cast<char*>(value.c_str()));
        settingValue = false;
        return;
    }
    if (known == values.end()) {
        known = values.emplace(field, WholeValue{}).first;
        XtAddCallback(field, XmNdestroyCallback, ForgetWholeValue, nullptr);
        XtAddCallback(field, XmNmodifyVerifyCallback, GuardCutValue, nullptr);
    }
    known->second = {true, DisplayText(value), value};
    XmTextFieldSetString(field, const_cast<char*>(known->second.shown.c_str()));
    settingValue = false;
}

std::string TextFieldValue(Widget field)
{
    std::string shown = ShownText(field);
    auto known = WholeValues().find(field);
    if (known != WholeValues().end() && known->second.cut && known->second.shown == shown)
        return known->second.whole;
    return shown;
}

// ---------------------------------------------------------------- attachments

void Args::Add(const char* name, XtArgVal value)
{
    Arg arg;
    XtSetArg(arg, const_cast<char*>(name), value);
    list_.push_back(arg);
}

void SetPosAttachments(Args& args, int left, int top, int right, int bottom)
{
    struct Side {
        int value;
        const char* attachment;
        const char* position;
    };
    const Side sides[] = {
        {left, XmNleftAttachment, XmNleftPosition},
        {top, XmNtopAttachment, XmNtopPosition},
        {right, XmNrightAttachment, XmNrightPosition},
        {bottom, XmNbottomAttachment, XmNbottomPosition},
    };
    for (const Side& side : sides) {
        if (side.value < 0)
            continue;
        args.Add(side.attachment, XmATTACH_POSITION);
        args.Add(side.position, side.value);
    }
}

namespace {

void AttachWidget(Args& args, const char* attachment, const char* widget, const char* offsetName,
                  Widget w, int offset)
{
    args.Add(attachment, XmATTACH_WIDGET);
    args.Add(widget, reinterpret_cast<XtArgVal>(w));
    args.Add(offsetName, offset);
}

}  // namespace

void AttachTopWidget(Args& args, Widget w, int offset)
{
    AttachWidget(args, XmNtopAttachment, XmNtopWidget, XmNtopOffset, w, offset);
}

void AttachBottomWidget(Args& args, Widget w, int offset)
{
    AttachWidget(args, XmNbottomAttachment, XmNbottomWidget, XmNbottomOffset, w, offset);
}

void AttachLeftWidget(Args& args, Widget w, int offset)
{
    AttachWidget(args, XmNleftAttachment, XmNleftWidget, XmNleftOffset, w, offset);
}

void AttachRightWidget(Args& args, Widget w, int offset)
{
    AttachWidget(args, XmNrightAttachment, XmNrightWidget, XmNrightOffset, w, offset);
}

// ---------------------------------------------------------------- menus and buttons

void AddSeparator(Widget menu)
{
    XtManageChild(XmCreateSeparator(menu, const_cast<char*>("Separator"), nullptr, 0));
}

Widget AddLabel(Widget parent, const char* name)
{
    Widget label = XmCreateLabel(parent, const_cast<char*>(name), nullptr, 0);
    XtManageChild(label);
    return label;
}

Widget AddPushButton(Widget parent, const char* name, XtCallbackProc proc, XtPointer data)
{
    Widget button = XmCreatePushButton(parent, const_cast<char*>(name), nullptr, 0);
    if (proc)
        XtAddCallback(button, XmNactivateCallback, proc, data);
    XtManageChild(button);
    return button;
}

namespace {

Widget AddToggle(Widget parent, const char* name, unsigned char indicator, XtCallbackProc proc,
                 XtPointer data)
{
    Args args;
    args.Add(XmNindicatorType, indicator);
    Widget toggle = XmCreateToggleButton(parent, const_cast<char*>(name), args.List(), args.Count());
    if (proc)
        XtAddCallback(toggle, XmNvalueChangedCallback, proc, data);
    XtManageChild(toggle);
    return toggle;
}

}  // namespace

Widget AddRadioToggle(Widget parent, const char* name, XtCallbackProc proc, XtPointer data)
{
    // In a dialog a circle: its filled inside shows the choice more plainly
    // than a diamond.  Menus keep the diamond beside their check marks.
    unsigned char type = XmWORK_AREA;
    if (XmIsRowColumn(parent))
        XtVaGetValues(parent, XmNrowColumnType, &type, nullptr);
    return AddToggle(parent, name, type == XmWORK_AREA ? XmONE_OF_MANY_ROUND : XmONE_OF_MANY, proc, data);
}

Widget AddCheckToggle(Widget parent, const char* name, XtCallbackProc proc)
{
    return AddToggle(parent, name, XmN_OF_MANY, proc, nullptr);
}

Widget AddPulldown(Widget menubar, const char* name, Widget& cascade)
{
    std::string menuName = std::string(name) + "_Menu";
    std::string buttonName = std::string(name) + "_Button";
    Widget menu = XmCreatePulldownMenu(menubar, const_cast<char*>(menuName.c_str()), nullptr, 0);
    Args args;
    args.Add(XmNsubMenuId, reinterpret_cast<XtArgVal>(menu));
    cascade = XmCreateCascadeButton(menubar, const_cast<char*>(buttonName.c_str()), args.List(),
                                    args.Count());
    XtManageChild(cascade);
    return menu;
}

// ---------------------------------------------------------------- drag source

void DragConvertProc(Widget w, XtPointer client, XtPointer call)
{
    auto* cs = static_cast<XmConvertCallbackStruct*>(call);
    Display* display = XtDisplay(w);
    static Atom exportTargets = None, widgetId = None, clientData = None;
    if (exportTargets == None) {
        exportTargets = XInternAtom(display, "_MOTIF_EXPORT_TARGETS", False);
        widgetId = XInternAtom(display, "WIDGETID", False);
        clientData = XInternAtom(display, "CLIENTDATA", False);
    }
    unsigned long id = reinterpret_cast<unsigned long>(client);

    if (cs->target == exportTargets) {
        auto* targets = reinterpret_cast<Atom*>(XtMalloc(2 * sizeof(Atom)));
        targets[0] = widgetId;
        targets[1] = clientData;
        cs->value = targets;
        cs->type = XA_ATOM;
        cs->format = 32;
        cs->length = 2;
    } else if (cs->target == widgetId) {
        // The dragged label's window, a server id: no address of this
        // process leaves it.
        auto* value = reinterpret_cast<long*>(XtMalloc(sizeof(long)));
        *value = static_cast<long>(XtWindowOfObject(w));
        cs->value = value;
        cs->type = widgetId;
        cs->format = 32;
        cs->length = 1;
    } else if (cs->target == clientData) {
        if (!DragDeviceKnown(id)) {
            cs->status = XmCONVERT_REFUSE;
            return;
        }
        auto* value = reinterpret_cast<long*>(XtMalloc(sizeof(long)));
        *value = static_cast<long>(id);
        cs->value = value;
        cs->type = clientData;
        cs->format = 32;
        cs->length = 1;
        NoteDragAnswer(id);
    } else {
        std::printf("failed conversion %d\n", static_cast<int>(cs->target));
        std::fflush(stdout);
        cs->status = XmCONVERT_REFUSE;
        return;
    }
    cs->status = XmCONVERT_DONE;
}

// ---------------------------------------------------------------- passwords

void HidePasswd(Widget, XtPointer client, XtPointer call)
{
    auto* secret = static_cast<SecretText*>(client);
    auto* cbs = static_cast<XmTextVerifyCallbackStruct*>(call);
    if (!secret || !cbs || cbs->startPos < 0 || cbs->endPos < cbs->startPos)
        return;
    std::string_view inserted;
    if (cbs->text && cbs->text->ptr && cbs->text->length > 0)
        inserted = std::string_view(cbs->text->ptr, static_cast<std::size_t>(cbs->text->length));
    secret->Replace(static_cast<std::size_t>(cbs->startPos), static_cast<std::size_t>(cbs->endPos),
                    inserted);
    for (int i = 0; i < (cbs->text ? cbs->text->length : 0); ++i)
        cbs->text->ptr[i] = '*';
    cbs->doit = True;
}

OkCancelBox AddOkCancelBox(Widget form, XtCallbackProc ok, XtCallbackProc cancel, int cancelRight)
{
    Args boxArgs;
    SetPosAttachments(boxArgs, 0, -1, 100, -1);
    boxArgs.Add(XmNbottomAttachment, XmATTACH_FORM);
    boxArgs.Add(XmNbottomOffset, 5);
    boxArgs.Add(XmNleftOffset, 5);
    boxArgs.Add(XmNrightOffset, 5);
    OkCancelBox b;
    b.box = XmCreateForm(form, const_cast<char*>("ButtonBox"), boxArgs.List(), boxArgs.Count());
    b.ok = AddPushButton(b.box, "OKButton", ok, nullptr);
    b.cancel = AddPushButton(b.box, "CancelButton", cancel, nullptr);
    TabReachesEveryControl(b.box);  // Cancel too, not only the box's first button
    Args okArgs, cancelArgs;
    SetPosAttachments(okArgs, 0, -1, 49, -1);
    SetPosAttachments(cancelArgs, 51, -1, cancelRight, -1);
    XtSetValues(b.ok, okArgs.List(), okArgs.Count());
    XtSetValues(b.cancel, cancelArgs.List(), cancelArgs.Count());
    XtManageChild(b.box);
    return b;
}

void DestroyShellsOf(std::initializer_list<Widget> widgets)
{
    for (Widget w : widgets) {
        while (w && !XtIsShell(w))
            w = XtParent(w);
        if (w && w != AppShell)
            XtDestroyWidget(w);
    }
}

OkCancelColumn AddOkCancelColumn(Widget parent, int left, int top, int right, int gap, XtCallbackProc ok,
                                 XtCallbackProc cancel)
{
    OkCancelColumn c;
    Args okArgs;
    SetPosAttachments(okArgs, left, top, right, -1);
    c.ok = XtCreateManagedWidget("OKButton", xmPushButtonWidgetClass, parent, okArgs.List(), okArgs.Count());
    XtAddCallback(c.ok, XmNactivateCallback, ok, nullptr);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, left, -1, right, -1);
    AttachTopWidget(cancelArgs, c.ok, gap);
    c.cancel =
        XtCreateManagedWidget("CancelButton", xmPushButtonWidgetClass, parent, cancelArgs.List(), cancelArgs.Count());
    XtAddCallback(c.cancel, XmNactivateCallback, cancel, nullptr);
    return c;
}
