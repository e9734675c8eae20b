// Placement plans applied to real widgets read back the same attachments;
// the help key on a field's input widget, with real key presses.
#include "tests/display/harness.h"
#include "tests/support/config_dialog_script.h"

#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Text.h>

#include <map>
#include <string>
#include <vector>

#include "config/field.h"
#include "config/fieldlist.h"
#include "config/helpkey.h"
#include "config/placement_x.h"
#include "util/help.h"

namespace {

// ReadSide turns one side's Motif form resources back into an Attachment, so that a placement can
// be compared with the plan it came from. The caller passes the four resource names of a side,
// which lets the same code read left, right, top and bottom. Any attachment kind other than form,
// position or widget reads back as a default Attachment.
Attachment ReadSide(Widget w, const char* attachment, const char* position, const char* offset, const char* widget,
                    const std::map<Widget, const ConfigField*>& fields, Widget title, Widget logo)
{
    // These starting values stand when XtVaGetValues writes nothing, so an unset side falls
    // through to the default case.
    unsigned char kind = XmATTACH_NONE;
    int pos = 0, off = 0;
    Widget other = nullptr;
    XtVaGetValues(w, attachment, &kind, position, &pos, offset, &off, widget, &other, nullptr);
    switch (kind) {
    case XmATTACH_FORM:
        return {Attachment::ToForm, 0, off, nullptr};
    case XmATTACH_POSITION:
        // The offset is dropped for a position, so a plan that gives a position side an offset
        // would not read back equal.
        return {Attachment::AtPosition, pos, 0, nullptr};
    case XmATTACH_WIDGET:
        // The title and the logo are checked before the field map, so a title or logo widget never
        // reads back as a field.
        if (other == title)
            return {Attachment::ToTitle, 0, off, nullptr};
        if (other == logo)
            return {Attachment::ToLogo, 0, off, nullptr};
        // The count check keeps at() from throwing; a widget that belongs to no field in the list
        // reads back as ToField with a null field.
        return {Attachment::ToField, 0, off, fields.count(other) ? fields.at(other) : nullptr};
    default:
        return {};
    }
}

TEST_F(DisplayTest, PlansAppliedToWidgetsReadBackTheSame)
{
    Widget main = harness::OpenAppWithMainForm(500, 400);
    Widget form = XtVaCreateManagedWidget("Container", xmFormWidgetClass, main, nullptr);
    Widget title = XtVaCreateManagedWidget("TitleLabel", xmLabelWidgetClass, form, nullptr);
    Widget logo = XtVaCreateManagedWidget("LogoLabel", xmLabelWidgetClass, form, nullptr);

    // A section's list: half, half, half, full, hidden, full; and fields
    // placed below a title and beside a logo.
    FieldList list;
    int half = 0;
    for (int arrange : {1, 1, 1, 0, 0, 0}) {
        auto f = CreateConfigField();
        f->Arrange = arrange;
        // list.size() is taken before AttachField adds the field, so it is 4 only on the fifth
        // pass: the field at index 4 is the hidden one.
        f->Hidden = list.size() == 4;
        // The same half variable and the same remaining arguments go into every call, so each
        // field is planned after the ones added before it.
        AttachField(list, std::move(f), half, true, 100, 460, false);
    }
    // These plans are written by hand, not by AttachField. Their last numbers (415 and 300) are
    // widths that the read-back cannot see, so the comparison clears them.
    std::vector<FieldPlacement> extra = {
        {true, {Attachment::ToForm, 0, 3}, {Attachment::AtPosition, 100}, {Attachment::ToTitle, 0, 3}, {}, true, 415},
        {true, {Attachment::ToLogo, 0, 3}, {Attachment::AtPosition, 100}, {Attachment::ToForm, 0, 3}, {}, true, 300},
    };

    // The two maps point in opposite directions: widgets lets the placement targets resolve a
    // ToField reference, and fields lets ReadSide turn an attached widget back into its field.
    std::map<const ConfigField*, Widget> widgets;
    std::map<Widget, const ConfigField*> fields;
    for (const auto& f : list) {
        // The widgets are created unmanaged, so each widget's managed state afterwards comes only
        // from ApplyFieldPlacement.
        Widget w = XtVaCreateWidget("Label", xmLabelWidgetClass, form, nullptr);
        widgets[f.get()] = w;
        fields[w] = f.get();
    }
    // widgets.at throws for a field that has no widget, so the plans may refer only to fields of
    // this list.
    PlacementTargets targets{[&](const ConfigField* f) { return widgets.at(f); }, title, logo};
    // Every field gets its widget in the loop above before any placement is applied, so a plan may
    // attach to a field that comes later in the list.
    for (const auto& f : list)
        ApplyFieldPlacement(widgets[f.get()], f->Placement, targets);
    std::vector<Widget> extraWidgets;
    for (const FieldPlacement& p : extra) {
        Widget w = XtVaCreateWidget("Label", xmLabelWidgetClass, form, nullptr);
        ApplyFieldPlacement(w, p, targets);
        extraWidgets.push_back(w);
    }
    harness::Sync();

    // Resources do not record whether a plan existed, so planned is set to true by hand. The width
    // is never read, which is why both expectations clear it.
    auto readBack = [&](Widget w) {
        FieldPlacement p;
        p.planned = true;
        p.left = ReadSide(w, XmNleftAttachment, XmNleftPosition, XmNleftOffset, XmNleftWidget, fields, title, logo);
        p.right = ReadSide(w, XmNrightAttachment, XmNrightPosition, XmNrightOffset, XmNrightWidget, fields, title, logo);
        p.top = ReadSide(w, XmNtopAttachment, XmNtopPosition, XmNtopOffset, XmNtopWidget, fields, title, logo);
        p.bottom = ReadSide(w, XmNbottomAttachment, XmNbottomPosition, XmNbottomOffset, XmNbottomWidget, fields, title, logo);
        p.managed = XtIsManaged(w);
        return p;
    };
    for (const auto& f : list) {
        FieldPlacement want = f->Placement;
        want.width = 0;
        // The address difference gives the field's index in list, which names the failing field in
        // the message.
        EXPECT_EQ(readBack(widgets[f.get()]), want) << "field " << (&f - &list[0]);
    }
    for (std::size_t i = 0; i < extra.size(); ++i) {
        FieldPlacement want = extra[i];
        want.width = 0;
        EXPECT_EQ(readBack(extraWidgets[i]), want) << "extra " << i;
    }
    EXPECT_FALSE(XtIsManaged(widgets[list[4].get()]));
}

// HelpCallback counts here how often Motif's own help callback on the text widget fires. Only the
// test below reads it.
int helpCallbacks = 0;

void HelpCallback(Widget, XtPointer, XtPointer)
{
    ++helpCallbacks;
}

TEST_F(DisplayTest, HelpKeysReachTheHookOthersReachTheWidget)
{
    Widget main = harness::OpenAppWithMainForm(400, 100);
    Widget text = XtVaCreateManagedWidget("Input", xmTextWidgetClass, main, XmNtopAttachment, XmATTACH_FORM,
                                          XmNleftAttachment, XmATTACH_FORM, nullptr);
    // This callback sees a help key that reaches the widget itself. The test expects the count to
    // stay zero throughout.
    XtAddCallback(text, XmNhelpCallback, HelpCallback, nullptr);
    // The arrays are writable and static, and LabLinks takes them as they are, so they last as
    // long as the program.
    static char name[] = "IDH_CFGHELP_7";
    static char topic[] = "What field seven does.";
    // The single link is the only help table entry while the test runs. It is cleared at the end
    // so later tests do not see it.
    LabLinks = {HelpLink{name, topic, 0}};
    std::vector<std::string> shown;
    ScriptConfigDialogUi ui;
    // The hook records each shown help as "title: topic", with the field's Description used as the
    // title.
    ui.showHelp = [&](const std::string& title, const std::string& t) { shown.push_back(title + ": " + t); };
    ConfigField field;
    field.Description = "Seven";
    field.HelpId = 7;
    // The key help is installed before the focus moves, so the first key press already goes
    // through it.
    InstallKeyHelp(text, field);
    harness::FocusWidget(text);
    harness::Sync();

    // (xdotool takes the word "Help" for its own help: the Help key by its keysym.)
    for (const char* key : {"F1", "0xff6a", "KP_F1"}) {
        ASSERT_EQ(harness::Xdotool({"key", key}), 0) << key;
        // PumpUntil waits for the hook to run. The next check then requires exactly one entry, so
        // each key shows the help once.
        EXPECT_TRUE(harness::PumpUntil([&] { return !shown.empty(); })) << key;
        EXPECT_EQ(shown, std::vector<std::string>{"Seven: What field seven does."}) << key;
        // Clearing here makes each of the three keys prove itself on its own.
        shown.clear();
    }
    // A field without a topic swallows the key: neither the hook nor the
    // widget's own help sees it.
    field.HelpId = -1;
    ASSERT_EQ(harness::Xdotool({"key", "F1"}), 0);
    // Nothing is expected to arrive here, so a fixed settle is used instead of waiting for a
    // condition. It gives a key that was delivered wrongly time to show up.
    harness::Settle();
    EXPECT_TRUE(shown.empty());
    // The counter has covered the whole test, so this also shows that none of the three help keys
    // above reached the widget's own help.
    EXPECT_EQ(helpCallbacks, 0);
    // Other keys pass to the widget.
    ASSERT_EQ(harness::Xdotool({"type", "ab"}), 0);
    EXPECT_TRUE(harness::PumpUntil([&] {
        char* value = XmTextGetString(text);
        std::string s = value;
        // XmTextGetString returns a copy that the caller frees with XtFree.
        XtFree(value);
        return s == "ab";
    }));
    LabLinks.clear();
}

}  // namespace
