#pragma once
// The program's dialogs as objects, owned in one place.  Each dialog keeps
// its state (its widgets, the device it is open for, what it runs) in one
// object; the wiring makes the objects of the dialogs it wires, and an entry
// point reached without the wiring makes its own at first use.  DropDialogs
// destroys them all, so a fresh start finds no dialog of an earlier one.
#include <memory>
#include <vector>

class DialogObject {
public:
    DialogObject() = default;
    virtual ~DialogObject() = default;
    DialogObject(const DialogObject&) = delete;
    DialogObject& operator=(const DialogObject&) = delete;
    // Lets go of the dialog's windows before the object goes.  Not the
    // destructor's job: objects still held at the program's exit go without
    // a display.
    virtual void Destroy() {}
};

namespace dialogs_detail {
// The objects; nullptr once the program's exit has destroyed them.
std::vector<std::unique_ptr<DialogObject>>* Objects();
}

// The dialog object of type T, or nullptr while none was made (and after the
// program's exit destroyed them all: the one call a destructor may make).
template <typename T>
T* FindDialog()
{
    if (auto* objects = dialogs_detail::Objects())
        for (auto& object : *objects)
            if (auto* dialog = dynamic_cast<T*>(object.get()))
                return dialog;
    return nullptr;
}

// The dialog object of type T, made at the first call.  Not for use at the
// program's exit (a destructor asks FindDialog).
template <typename T>
T& TheDialog()
{
    if (T* dialog = FindDialog<T>())
        return *dialog;
    auto& objects = *dialogs_detail::Objects();
    objects.push_back(std::make_unique<T>());
    return static_cast<T&>(*objects.back());
}

// Destroys every dialog object, the last made first.
void DropDialogs();
