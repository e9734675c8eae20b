#pragma once
// Where a lower module calls up into the program.  A module that needs
// something only a higher layer can do (a box, a dialog, a timer of the
// toolkit) declares an interface, a class whose virtual members are what it
// calls, with the display-free behaviour in the base class, and keeps one
// UiSlot for it.  The wiring (ui/wiring.h) installs the program's
// implementation in every slot; a test installs its own.
//
// Questions are answered through the procedures the caller hands over, at
// once or later, exactly one of them and once.
//
// Every slot is listed in UiSlots() from the moment the program starts, so
// the wiring's check (UnsetHooks) and reset (UnwireCore) reach each of them
// without a list of their own.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class UiSlotBase {
public:
    explicit UiSlotBase(const char* name);
    UiSlotBase(const UiSlotBase&) = delete;
    UiSlotBase& operator=(const UiSlotBase&) = delete;

    const char* Name() const { return name_; }
    // True once an implementation is installed.
    virtual bool Installed() const = 0;
    // Back to the base class.
    virtual void Reset() = 0;

protected:
    ~UiSlotBase() = default;

private:
    const char* name_;
};

// Every slot of the program, in no particular order.
const std::vector<UiSlotBase*>& UiSlots();

template <typename Interface>
class UiSlot final : public UiSlotBase {
public:
    explicit UiSlot(const char* name) : UiSlotBase(name) {}

    // The implementation in use; the base class when none is installed.
    Interface& Get() { return installed_ ? *installed_ : base_; }
    // Installs ui (not owned; nullptr: the base class again).
    void Install(Interface* ui) { installed_ = ui; }
    // The installed implementation, nullptr when none is.
    Interface* Current() const { return installed_; }

    bool Installed() const override { return installed_ != nullptr; }
    void Reset() override { installed_ = nullptr; }

private:
    Interface base_;
    Interface* installed_ = nullptr;
};

// What a box keeps of the question it shows: the answers handed over with
// it.  Answer calls one of them, once; a box answered again (a stale click)
// calls nothing.
class QuestionAnswers {
public:
    using Proc = std::function<void()>;

    // A new question: its answers replace those of the one before.
    void Ask(Proc ok, Proc cancel = {})
    {
        ok_ = std::move(ok);
        cancel_ = std::move(cancel);
    }
    void Answer(bool ok)
    {
        Proc okProc = std::exchange(ok_, {});
        Proc cancelProc = std::exchange(cancel_, {});
        Proc& proc = ok ? okProc : cancelProc;
        if (proc)
            proc();
    }

private:
    Proc ok_, cancel_;
};
