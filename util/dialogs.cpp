#include "util/dialogs.h"

std::vector<std::unique_ptr<DialogObject>>& dialogs_detail::Objects()
{
    static std::vector<std::unique_ptr<DialogObject>> objects;
    return objects;
}

void DropDialogs()
{
    auto& objects = dialogs_detail::Objects();
    while (!objects.empty()) {
        // Taken out first: a Destroy that asks for a dialog finds it gone.
        std::unique_ptr<DialogObject> last = std::move(objects.back());
        objects.pop_back();
        last->Destroy();
    }
}
