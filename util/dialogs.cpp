#include "util/dialogs.h"

namespace {

using ObjectList = std::vector<std::unique_ptr<DialogObject>>;

// The list while it lives: the program's exit destroys it, and a dialog that
// goes after that (with a job destroyed later) finds no object to tell.
ObjectList* g_live = nullptr;

struct Registry {
    Registry() { g_live = &objects; }
    ~Registry()
    {
        // One at a time, the last made first: an object that goes may still
        // search the others.
        while (!objects.empty()) {
            std::unique_ptr<DialogObject> last = std::move(objects.back());
            objects.pop_back();
        }
        g_live = nullptr;
    }
    ObjectList objects;
};

}  // namespace

std::vector<std::unique_ptr<DialogObject>>* dialogs_detail::Objects()
{
    static Registry registry;
    return g_live;
}

void DropDialogs()
{
    auto* objects = dialogs_detail::Objects();
    while (objects && !objects->empty()) {
        // Taken out first: a Destroy that asks for a dialog finds it gone.
        std::unique_ptr<DialogObject> last = std::move(objects->back());
        objects->pop_back();
        last->Destroy();
    }
}
