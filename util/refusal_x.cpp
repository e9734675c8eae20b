/*
 * One RefusalBox, reached through TheDialog and FindDialog, shows the error text and remembers the
 * owner's shell and a callback to run at OK. A destroy callback on that shell clears the callback
 * when the owner goes, and DropRefusalBack clears it early. Forget removes the destroy callback
 * whenever the remembered owner changes or is dropped.
 */
#include "util/refusal_x.h"

#include <Xm/Xm.h>

#include <utility>

#include "util/dialogs.h"
#include "util/keyboard_x.h"
#include "util/pixmaps.h"
#include "util/pixmaps_x.h"
#include "util/resources.h"
#include "util/widgets_x.h"

namespace {

class RefusalBox : public DialogObject {
public:
    void Destroy() override
    {
        // Forget runs first so that no owner shell keeps a destroy callback pointing at this
        // object.
        Forget();
        DestroyShellsOf({box_});
        box_ = nullptr;
    }

    void Show(Widget owner, const std::string& text, std::function<void()> back)
    {
        // Drops the previous owner's callback and destroy hook before the new ones are set.
        Forget();
        ShowMessage(box_, GetPixmap(ePixmap_Error), text.c_str(), AppRes.errortitle, Answered, nullptr, nullptr);
        // The shell is stored, not the widget, so DropBack can match any widget inside it.
        owner_ = ShellOf(owner);
        back_ = std::move(back);
        if (owner_)
            XtAddCallback(owner_, XtNdestroyCallback, OwnerGone, this);
        XtManageChild(box_);
    }

    void DropBack(Widget owner)
    {
        if (owner && ShellOf(owner) == owner_)
            Forget();
    }

private:
    void Forget()
    {
        if (owner_)
            XtRemoveCallback(owner_, XtNdestroyCallback, OwnerGone, this);
        owner_ = nullptr;
        back_ = nullptr;
    }

    static void OwnerGone(Widget, XtPointer client, XtPointer)
    {
        auto* self = static_cast<RefusalBox*>(client);
        self->owner_ = nullptr;
        self->back_ = nullptr;
    }

    static void Answered(Widget box, XtPointer, XtPointer)
    {
        XtUnmanageChild(box);
        // Answered gets no client data, so it looks the object up; after the object is gone it
        // only unmanages the box.
        RefusalBox* self = FindDialog<RefusalBox>();
        if (!self)
            return;
        // back is taken out before Forget clears it, and runs last, so it may show the box again
        // without the new state being wiped.
        std::function<void()> back = std::exchange(self->back_, nullptr);
        self->Forget();
        if (back)
            back();
    }

    Widget box_ = nullptr;
    Widget owner_ = nullptr;
    std::function<void()> back_;
};

}  // namespace

void ShowRefusalBox(Widget owner, const std::string& text, std::function<void()> back)
{
    TheDialog<RefusalBox>().Show(owner, text, std::move(back));
}

void DropRefusalBack(Widget owner)
{
    // Also reached from a dialog that goes at the program's exit, after the
    // box's object.
    if (auto* box = FindDialog<RefusalBox>())
        box->DropBack(owner);
}

Widget ShellOf(Widget w)
{
    // Climbs parents until it reaches a shell; nullptr when none holds w.
    while (w && !XtIsShell(w))
        w = XtParent(w);
    return w;
}

void FocusInDialog(Widget w)
{
    if (!w)
        return;
    // Only a realized shell has a window to raise; the keyboard is handed over in either case.
    if (Widget shell = ShellOf(w); shell && XtIsRealized(shell))
        XMapRaised(XtDisplay(shell), XtWindow(shell));
    GiveKeyboardTo(w);
}
