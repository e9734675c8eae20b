/*
 * Builds the options dialog, with three notebook pages, and the about box, and connects them to
 * the plain option logic. The dialog is built once, kept in the single instance that TheDialog
 * returns, and reused. OptionFrame stacks each frame's controls from the top down through its last
 * member. ToggleSlot puts each check toggle into the slot that matches its OptionToggles entry.
 * Show fills the controls from OptionsToForm. Ok reads them back into an OptionsForm for
 * ApplyOptionsForm and then hides the dialog.
 */
#include "ui/optdialog_x.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/Notebook.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/Separator.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <array>
#include <string>

#include "ui/mainwin_x.h"
#include "ui/optdialog.h"
#include "util/dialogs.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

// Declared ahead so that ShowAbout can pass it to ShowMessage; the procedure does nothing, so
// closing the box has no other effect.
static void IgnoreAboutMessage(Widget w, XtPointer client, XtPointer call);

namespace {

struct OptionsDialogWidgets {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget notebook = nullptr;
    Widget simple = nullptr;
    Widget expert = nullptr;
    // Filled by ToggleSlot during the page builds; Show and Ok walk this array in the same order
    // as OptionsForm::Toggles.
    std::array<Widget, kOptionToggleCount> toggles{};  // in OptionToggles order
    Widget searchTimeout = nullptr;
    Widget telnet = nullptr;
    Widget monitor = nullptr;
    Widget browser = nullptr;
    Widget slider = nullptr;
};

// The options dialog's widgets and the about box, each made on first use.
class OptionsDialog : public DialogObject {
public:
    void Destroy() override { DestroyShellsOf({widgets_.shell, about_}); }

    // Does nothing once the form exists, so it can be called before each Show.
    void Create();
    void SetPage(int page)
    {
        // Does nothing before the dialog is built. Show sets page 1 itself, so another page has to
        // be chosen after Show.
        if (widgets_.notebook)
            XtVaSetValues(widgets_.notebook, XmNcurrentPageNumber, page, nullptr);
    }
    void Show();
    void Ok();
    void Cancel()
    {
        // Only unmanages the form; the widgets are kept, and the next Show fills them again.
        if (widgets_.form)
            XtUnmanageChild(widgets_.form);
    }
    void ShowAbout();

private:
    // A page of the notebook with its tab.
    Widget AddPage(const char* tabName, const char* pageName, int number);
    // The slot of a toggle of OptionToggles, by its widget name.
    Widget& ToggleSlot(const char* name);
    void BuildGeneralPage(Widget page);
    void BuildSearchPage(Widget page);
    void BuildExtrasPage(Widget page);

    OptionsDialogWidgets widgets_;
    // The slot handed out for a name missing from OptionToggles, so the assignment still has a
    // target; Show and Ok never read it.
    Widget unknownToggle_ = nullptr;
    // Made by ShowMessage on the first ShowAbout and then reused.
    Widget about_ = nullptr;
};

OptionsDialog& Options()
{
    return TheDialog<OptionsDialog>();
}

// Offsets inside the frames.
constexpr int kGap = 3;
constexpr int kBesidePicture = 5;
constexpr int kSliderGap = 10;
// The text fields start at this position of their frame's form.
constexpr int kFieldPosition = 40;

Widget Make(WidgetClass cls, const char* name, Widget parent, Args& args)
{
    return XtCreateManagedWidget(name, cls, parent, args.List(), args.Count());
}

// One frame of a page: the frame, the form in it, and (when named) the title
// at the top left and the picture below it.
struct OptionFrame {
    Widget frame = nullptr;
    Widget form = nullptr;
    Widget title = nullptr;
    Widget picture = nullptr;
    // The control placed last; the next one goes below it.
    Widget last = nullptr;

    // With no frame above, the frame's top takes a position at the top of the page; otherwise it
    // hangs offset pixels below that frame. The margin applies to both width and height.
    OptionFrame(Widget page, const char* name, Widget above, int offset, int margin)
    {
        Args frameArgs;
        SetPosAttachments(frameArgs, 1, above ? -1 : 1, 99, -1);
        if (above)
            AttachTopWidget(frameArgs, above, offset);
        frameArgs.Add(XmNmarginWidth, margin);
        frameArgs.Add(XmNmarginHeight, margin);
        frame = Make(xmFrameWidgetClass, name, page, frameArgs);
        Args formArgs;
        form = Make(xmFormWidgetClass, "Form", frame, formArgs);
    }

    void AddTitle(const char* titleName, const char* pictureName, int pictureNumber)
    {
        Args titleArgs;
        titleArgs.Add(XmNtopAttachment, XmATTACH_FORM);
        titleArgs.Add(XmNleftAttachment, XmATTACH_FORM);
        titleArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
        title = Make(xmLabelWidgetClass, titleName, form, titleArgs);

        Args pictureArgs;
        AttachTopWidget(pictureArgs, title, kGap);
        pictureArgs.Add(XmNleftAttachment, XmATTACH_FORM);
        if (Pixmap p = GetPixmap(pictureNumber); p != None) {
            pictureArgs.Add(XmNlabelType, XmPIXMAP);
            pictureArgs.Add(XmNlabelPixmap, static_cast<XtArgVal>(p));
        }
        picture = Make(xmLabelWidgetClass, pictureName, form, pictureArgs);
        // The first control then goes below the title and to the right of the picture.
        last = title;
    }

    // Attachments of the next control: right of the picture, below the
    // control before it.
    void PlaceNext(Args& args, int offset = kGap) const
    {
        // A frame without a title has no picture and no last control, so its first control goes to
        // the form's top left corner.
        if (picture)
            AttachLeftWidget(args, picture, kBesidePicture);
        else
            args.Add(XmNleftAttachment, XmATTACH_FORM);
        if (last)
            AttachTopWidget(args, last, offset);
        else
            args.Add(XmNtopAttachment, XmATTACH_FORM);
    }

    Widget AddToggle(const char* name)
    {
        Widget toggle = AddCheckToggle(form, name, nullptr);
        Args args;
        PlaceNext(args);
        args.Add(XmNalignment, XmALIGNMENT_BEGINNING);
        XtSetValues(toggle, args.List(), args.Count());
        last = toggle;
        return toggle;
    }

    // A text field with its label before it, the label as high as the field.
    Widget AddTextRow(const char* labelName, const char* fieldName)
    {
        Args labelArgs;
        PlaceNext(labelArgs);
        labelArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
        Widget label = Make(xmLabelWidgetClass, labelName, form, labelArgs);
        Args fieldArgs;
        // The field attaches to last before last is updated, so it sits on the same row as its
        // label.
        AttachTopWidget(fieldArgs, last, kGap);
        SetPosAttachments(fieldArgs, kFieldPosition, -1, -1, -1);
        fieldArgs.Add(XmNrightAttachment, XmATTACH_FORM);
        fieldArgs.Add(XmNrightOffset, kBesidePicture);
        Widget field = Make(xmTextFieldWidgetClass, fieldName, form, fieldArgs);
        MatchHeight(label, field);
        last = field;
        return field;
    }
};

Widget OptionsDialog::AddPage(const char* tabName, const char* pageName, int number)
{
    Args tabArgs;
    tabArgs.Add(XmNnotebookChildType, XmMAJOR_TAB);
    tabArgs.Add(XmNpageNumber, number);
    // The tab and its page have the same number, which ties them together in the notebook.
    Make(xmPushButtonWidgetClass, tabName, widgets_.notebook, tabArgs);
    Args pageArgs;
    pageArgs.Add(XmNnotebookChildType, XmPAGE);
    pageArgs.Add(XmNpageNumber, number);
    return Make(xmFormWidgetClass, pageName, widgets_.notebook, pageArgs);
}

Widget& OptionsDialog::ToggleSlot(const char* name)
{
    // A linear search that compares names as strings; it returns a reference, so the caller's
    // assignment stores the widget directly in the array.
    for (std::size_t i = 0; i < OptionToggles.size(); ++i)
        if (std::string(OptionToggles[i].Widget) == name)
            return widgets_.toggles[i];
    return unknownToggle_;
}

void OptionsDialog::BuildGeneralPage(Widget page)
{
    OptionFrame level(page, "LevelFrame", nullptr, 0, 5);
    level.AddTitle("LevelTitle", "LevelLabel", ePixmap_Level);
    Args boxArgs;
    level.PlaceNext(boxArgs);
    // The radio box is made unmanaged, gets its two toggles, and is managed only after that.
    Widget box = XmCreateRadioBox(level.form, const_cast<char*>("LevelContainer"), boxArgs.List(), boxArgs.Count());
    widgets_.simple = AddRadioToggle(box, "LevelSimpleButton", nullptr, nullptr);
    widgets_.expert = AddRadioToggle(box, "LevelExpertButton", nullptr, nullptr);
    XtManageChild(box);

    OptionFrame ack(page, "AckFrame", level.frame, kGap, 5);
    ack.AddTitle("AckTitle", "AckLabel", ePixmap_Question);
    // These five names are the first five entries of OptionToggles.
    for (const char* name :
         {"AckEraseButton", "AckUploadButton", "AckFirmswitchButton", "AckWriteConfButton", "AckQuitButton"})
        ToggleSlot(name) = ack.AddToggle(name);
}

void OptionsDialog::BuildSearchPage(Widget page)
{
    constexpr int kFrameGap = 5;
    OptionFrame search(page, "SearchFrame", nullptr, 0, 5);
    search.AddTitle("SearchTitle", "SearchLabel", ePixmap_Search);
    Args labArgs;
    search.PlaceNext(labArgs);
    Widget lab = Make(xmLabelWidgetClass, "LANSearchTimeoutLab", search.form, labArgs);
    Args inpArgs;
    // Like the label, the field hangs below the title, the frame's last control so far, which
    // keeps the row on one line.
    AttachTopWidget(inpArgs, search.last, kGap);
    AttachLeftWidget(inpArgs, lab, kGap);
    inpArgs.Add(XmNcolumns, 6);
    widgets_.searchTimeout = Make(xmTextFieldWidgetClass, "LANSearchTimeoutInp", search.form, inpArgs);
    Args lab2Args;
    AttachTopWidget(lab2Args, search.last, kGap);
    AttachLeftWidget(lab2Args, widgets_.searchTimeout, kGap);
    Widget lab2 = Make(xmLabelWidgetClass, "LANSearchTimeoutLab2", search.form, lab2Args);
    MatchHeight(lab, widgets_.searchTimeout);
    MatchHeight(lab2, widgets_.searchTimeout);
    // Set by hand because this row was not made through AddTextRow, so the next toggle goes below
    // it.
    search.last = widgets_.searchTimeout;
    ToggleSlot("RevLookupButton") = search.AddToggle("RevLookupButton");

    OptionFrame newDev(page, "NewDevFrame", search.frame, kFrameGap, 0);
    newDev.AddTitle("NewDevTitle", "NewDevLabel", ePixmap_NewDevice);
    ToggleSlot("NewDevAssistButton") = newDev.AddToggle("NewDevAssistButton");

    // A frame without a title: its single toggle sits at the form's top left corner.
    OptionFrame autoSearch(page, "AutoSearchFrame", newDev.frame, kFrameGap, 0);
    ToggleSlot("AutoSearchButton") = autoSearch.AddToggle("AutoSearchButton");
}

void OptionsDialog::BuildExtrasPage(Widget page)
{
    OptionFrame extras(page, "ExtrasFrame", nullptr, 0, 0);
    extras.AddTitle("ExtrasTitle", "ExtrasLabel", ePixmap_Extras);
    widgets_.telnet = extras.AddTextRow("TelnetLab", "TelnetInp");
    widgets_.monitor = extras.AddTextRow("MonitorLab", "MonitorInp");
    widgets_.browser = extras.AddTextRow("BrowserLab", "BrowserInp");

    Args labArgs;
    extras.PlaceNext(labArgs, kSliderGap);
    labArgs.Add(XmNalignment, XmALIGNMENT_BEGINNING);
    Widget lab = Make(xmLabelWidgetClass, "TFTPLab", extras.form, labArgs);
    Args sliderArgs;
    AttachTopWidget(sliderArgs, extras.last, kSliderGap);
    SetPosAttachments(sliderArgs, kFieldPosition, -1, -1, -1);
    sliderArgs.Add(XmNrightAttachment, XmATTACH_FORM);
    sliderArgs.Add(XmNrightOffset, kBesidePicture);
    sliderArgs.Add(XmNorientation, XmHORIZONTAL);
    // The same range that TftpSliderValue clamps to, so the value Show passes to the slider is
    // always inside it.
    sliderArgs.Add(XmNminimum, kTftpSliderMin);
    sliderArgs.Add(XmNmaximum, kTftpSliderMax);
    sliderArgs.Add(XmNshowValue, True);
    sliderArgs.Add(XmNbottomOffset, kGap);
    widgets_.slider = Make(xmScaleWidgetClass, "TFTPSlider", extras.form, sliderArgs);
    MatchHeight(lab, widgets_.slider);
}

void OptionsDialog::Create()
{
    if (widgets_.form)
        return;
    OptionsDialogWidgets& d = widgets_;
    d.form = CreateShellForm("OptDialog", 400, 530, d.shell);

    Args okArgs;
    // OK and Cancel take the right half of the bottom row.
    SetPosAttachments(okArgs, 50, -1, 74, 99);
    Widget ok = Make(xmPushButtonWidgetClass, "OKButton", d.form, okArgs);
    XtAddCallback(ok, XmNactivateCallback, OK, nullptr);
    Args cancelArgs;
    SetPosAttachments(cancelArgs, 75, -1, 99, 99);
    Widget cancel = Make(xmPushButtonWidgetClass, "CancelButton", d.form, cancelArgs);
    XtAddCallback(cancel, XmNactivateCallback, OptionsCancel, nullptr);

    Args sepArgs;
    SetPosAttachments(sepArgs, 0, -1, 100, -1);
    sepArgs.Add(XmNleftOffset, kGap);
    sepArgs.Add(XmNrightOffset, kGap);
    AttachBottomWidget(sepArgs, ok, kGap);
    Widget separator = Make(xmSeparatorWidgetClass, "BottomSep", d.form, sepArgs);

    Args bookArgs;
    SetPosAttachments(bookArgs, 1, 1, 99, -1);
    AttachBottomWidget(bookArgs, separator, kGap);
    bookArgs.Add(XmNorientation, XmVERTICAL);
    bookArgs.Add(XmNbindingType, XmNONE);
    bookArgs.Add(XmNbackPagePlacement, XmTOP_RIGHT);
    // The layout is chained from the bottom up: the buttons, then the separator above them, then
    // the notebook above the separator.
    d.notebook = Make(xmNotebookWidgetClass, "ButtonBox", d.form, bookArgs);

    // Pages 1 to 3 are the numbers that SetPage and SetOptionsPage choose between.
    BuildGeneralPage(AddPage("GeneralButton", "GeneralContainer", 1));
    BuildSearchPage(AddPage("SearchButton", "SearchContainer", 2));
    BuildExtrasPage(AddPage("ExtrasButton", "ExtrasContainer", 3));

    XtVaSetValues(d.form, XmNdefaultButton, ok, XmNcancelButton, cancel, nullptr);
    // The window's close is the same as the Cancel button.
    SetCloseHandler(d.shell, OptionsCancel, nullptr);
    TabInReadingOrderWhenShown(d.form, {ok, cancel});
}

void OptionsDialog::Show()
{
    Create();
    SetPage(1);
    const OptionsForm form = OptionsToForm();
    // Both radio toggles are set explicitly, with notify False, so exactly one of them is set.
    XmToggleButtonSetState(widgets_.simple, !form.Expert, False);
    XmToggleButtonSetState(widgets_.expert, form.Expert, False);
    for (std::size_t i = 0; i < widgets_.toggles.size(); ++i)
        XmToggleButtonSetState(widgets_.toggles[i], form.Toggles[i], False);
    SetTextFieldValue(widgets_.searchTimeout, form.SearchTimeout);
    SetTextFieldValue(widgets_.telnet, form.Telnet);
    SetTextFieldValue(widgets_.monitor, form.Monitor);
    SetTextFieldValue(widgets_.browser, form.Browser);
    XmScaleSetValue(widgets_.slider, form.TftpSize);
    XtManageChild(widgets_.form);
    // Already open: bring it to the front.
    if (XtIsRealized(widgets_.shell))
        XRaiseWindow(XtDisplay(widgets_.shell), XtWindow(widgets_.shell));
}

void OptionsDialog::Ok()
{
    // An OK arriving while the dialog is not shown does nothing.
    if (!widgets_.form || !XtIsManaged(widgets_.form))
        return;
    OptionsForm form;
    // Only the expert toggle is read; the simple toggle is its radio partner.
    form.Expert = XmToggleButtonGetState(widgets_.expert);
    for (std::size_t i = 0; i < widgets_.toggles.size(); ++i)
        form.Toggles[i] = XmToggleButtonGetState(widgets_.toggles[i]);
    form.SearchTimeout = TextFieldValue(widgets_.searchTimeout);
    form.Telnet = TextFieldValue(widgets_.telnet);
    form.Monitor = TextFieldValue(widgets_.monitor);
    form.Browser = TextFieldValue(widgets_.browser);
    XmScaleGetValue(widgets_.slider, &form.TftpSize);
    // The options are applied first and the dialog is hidden after that.
    ApplyOptionsForm(form);
    XtUnmanageChild(widgets_.form);
}

void OptionsDialog::ShowAbout()
{
    // Built again on each showing; ShowMessage makes about_ on the first call and reuses it after
    // that.
    const std::string text = AboutText();
    ShowMessage(about_, GetPixmap(ePixmap_AboutLogo), text.c_str(), AppRes.infotitle, IgnoreAboutMessage, nullptr,
                nullptr);
    XtManageChild(about_);
}

}  // namespace

void SetOptionsPage(int page)
{
    Options().SetPage(page);
}

void CreateOptionsDialog()
{
    Options().Create();
}

void ShowOptionsDialog()
{
    // Show calls Create too; the second call does nothing once the form exists.
    CreateOptionsDialog();
    Options().Show();
}

void OK(Widget, XtPointer, XtPointer)
{
    Options().Ok();
}

void OptionsCancel(Widget, XtPointer, XtPointer)
{
    Options().Cancel();
}

void ShowAboutBox()
{
    Options().ShowAbout();
}

static void IgnoreAboutMessage(Widget, XtPointer, XtPointer) {}

