#include "ui/popupmenu_x.h"

#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <array>
#include <utility>
#include <vector>

#include "device/firmware.h"
#include "ui/commands_x.h"
#include "ui/popupmenu.h"
#include "util/widgets_x.h"

static void KordexPopupButtonPress(Widget w, XtPointer client, XEvent* event, Boolean* goOn);


namespace {

class DevicePopup final : public KordexPopup {
public:
    DevicePopup(Widget label, DevicePtr device);
    ~DevicePopup() override;
    DevicePopup(const DevicePopup&) = delete;
    DevicePopup& operator=(const DevicePopup&) = delete;

    void UpdateFirmware() override { UpdateKordexPopupFirmware(); }
    void Post(XButtonEvent& press);

private:
    void MakeMenu();
    void BuildDevicePopup();
    // The image toggles, and the commands' sensitivity.
    void UpdateKordexPopupFirmware();
    // The item of that name, bound to the row that names it.
    void AddCommand(Widget menu, const char* item);
    void ShowImageAskedFor(int image);

    static void PointerEntered(Widget, XtPointer client, XEvent*, Boolean*);
    static void LabelDestroyed(Widget, XtPointer client, XtPointer);

public:
    const DevicePtr& Device() const { return device_; }
    // An image toggle chosen: whatever the toggle's state, the image is asked
    // for, the active one again too.
    void SwitchImage(int image);

private:

    Widget label_;
    DevicePtr device_;
    Widget menu_ = nullptr;                  // "Popup", made when the pointer first comes
    // The command items with their rows; none before the first press.
    std::vector<std::pair<Widget, const Command*>> items_;
    std::array<Widget, 2> images_{};         // "FW1Button", "FW2Button"
};

DevicePopup::DevicePopup(Widget label, DevicePtr device) : label_(label), device_(std::move(device))
{
    XtAddEventHandler(label_, EnterWindowMask, False, PointerEntered, this);
    XtAddCallback(label_, XmNdestroyCallback, LabelDestroyed, this);
}

DevicePopup::~DevicePopup()
{
    if (!label_)
        return;  // the menu went with its label
    XtRemoveCallback(label_, XmNdestroyCallback, LabelDestroyed, this);
    XtRemoveEventHandler(label_, EnterWindowMask, False, PointerEntered, this);
    XtRemoveEventHandler(label_, ButtonPressMask, False, KordexPopupButtonPress, this);
    // Nothing of the menu may call into this record any more, also while
    // the widgets wait for the end of a destruction under way.
    for (const auto& [item, row] : items_)
        XtRemoveAllCallbacks(item, XmNactivateCallback);
    for (Widget toggle : images_)
        if (toggle)
            XtRemoveAllCallbacks(toggle, XmNvalueChangedCallback);
    if (menu_)
        XtDestroyWidget(XtParent(menu_));
}

void DevicePopup::LabelDestroyed(Widget, XtPointer client, XtPointer)
{
    auto* popup = static_cast<DevicePopup*>(client);
    popup->label_ = nullptr;
    popup->menu_ = nullptr;
    popup->items_.clear();
    popup->images_.fill(nullptr);
}

void DevicePopup::PointerEntered(Widget, XtPointer client, XEvent*, Boolean*)
{
    auto* popup = static_cast<DevicePopup*>(client);
    XtRemoveEventHandler(popup->label_, EnterWindowMask, False, PointerEntered, popup);
    if (popup->menu_)
        return;
    popup->MakeMenu();
    // The menu watches the label's presses for the one that posts it: its
    // handler has to see a press before ours posts the menu.
    XtAddEventHandler(popup->label_, ButtonPressMask, False, KordexPopupButtonPress, popup);
}

void DevicePopup::MakeMenu()
{
    Args args;
    args.Add(XmNmenuPost, reinterpret_cast<XtArgVal>("<Btn3Down>"));
    menu_ = XmCreatePopupMenu(label_, const_cast<char*>("Popup"), args.List(), args.Count());
}

void DevicePopup::AddCommand(Widget menu, const char* item)
{
    const Command* row = FindPopupCommand(CommandTable(), item);
    Widget w = AddPushButton(menu, item, nullptr, nullptr);
    BindCommand(w, row->name, nullptr, XmNactivateCallback, device_);
    items_.emplace_back(w, row);
}

void DevicePopup::BuildDevicePopup()
{
    Widget cascade = nullptr;
    AddCommand(menu_, "PConfigButton");
    AddSeparator(menu_);
    Widget edit = AddPulldown(menu_, "PEdit", cascade);
    Widget extras = AddPulldown(menu_, "PExtras", cascade);
    AddCommand(menu_, "PCheckButton");
    AddCommand(menu_, "PDelButton");
    AddCommand(menu_, "PPrintButton");
    AddSeparator(menu_);
    AddCommand(menu_, "PPropButton");

    AddCommand(edit, "PSaveConfButton");
    AddCommand(edit, "PLoadConfButton");
    AddSeparator(edit);
    Widget firmware = AddPulldown(edit, "PFirmware", cascade);
    AddCommand(firmware, "PUploadButton");
    AddSeparator(firmware);
    images_ = {AddChoiceToggle(firmware, "FW1Button", nullptr, device_),
               AddChoiceToggle(firmware, "FW2Button", nullptr, device_)};
    // The image toggles' command finds the menu through them.
    for (Widget toggle : images_)
        XtVaSetValues(toggle, XmNuserData, static_cast<XtPointer>(this), nullptr);

    AddCommand(extras, "PAssistButton");
    AddSeparator(extras);
    AddCommand(extras, "PSetTimeButton");
    AddCommand(extras, "PMonitorButton");
    AddCommand(extras, "PTelnetButton");
}

void DevicePopup::UpdateKordexPopupFirmware()
{
    if (items_.empty())
        return;
    for (const auto& [item, row] : items_)
        XtSetSensitive(item, DeviceRuleHolds(row->popup.rule, *device_));
    const Command* row = FindChoiceCommand(CommandTable(), "FW1Button").row;
    for (std::size_t j = 0; j < 2; ++j) {
        const ImageToggleLook look = PopupImageToggle(*device_, static_cast<int>(j), row->choice.popup);
        XmToggleButtonSetState(images_[j], look.set, False);
        SetLabelText(images_[j], look.label.c_str());
        XtSetSensitive(images_[j], look.sensitive);
    }
}

void DevicePopup::Post(XButtonEvent& press)
{
    if (!menu_)
        return;
    if (items_.empty())
        BuildDevicePopup();
    UpdateKordexPopupFirmware();
    XmMenuPosition(menu_, &press);
    XtManageChild(menu_);
}

void DevicePopup::ShowImageAskedFor(int image)
{
    for (std::size_t j = 0; j < 2; ++j)
        XmToggleButtonSetState(images_[j], static_cast<int>(j) == image, False);
}

void DevicePopup::SwitchImage(int image)
{
    // Until the switch has ended, the toggles show the image asked for; one
    // that does not happen shows the device again.
    ShowImageAskedFor(image);
    StartSwitchFirm(device_, image, PopupSwitchFirmDone);
}

// The record of the menu whose image toggle the widget is, or nullptr.
DevicePopup* PopupOf(Widget w)
{
    if (!w || !XmIsToggleButton(w))
        return nullptr;
    XtPointer data = nullptr;
    XtVaGetValues(w, XmNuserData, &data, nullptr);
    return static_cast<DevicePopup*>(data);
}

}  // namespace

void PopupSwitchImage(Widget w, int image)
{
    DevicePopup* popup = PopupOf(w);
    if (popup && !popup->Device()->Removed && (image == 0 || image == 1))
        popup->SwitchImage(image);
}

std::unique_ptr<KordexPopup> AddKordexPopup(Widget label, const DevicePtr& device)
{
    return std::make_unique<DevicePopup>(label, device);
}

// The label's button-press procedure: button 3 makes the items at the first
// press, brings them up to date and posts the menu at the pointer; the
// event goes no further.  Other buttons go on to selection and drag.
static void KordexPopupButtonPress(Widget, XtPointer client, XEvent* event, Boolean* goOn)
{
    if (event->type != ButtonPress || event->xbutton.button != Button3)
        return;
    *goOn = False;
    static_cast<DevicePopup*>(client)->Post(event->xbutton);
}
