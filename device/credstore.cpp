#include "device/credstore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <libsecret/secret.h>

#include "util/secret.h"

void WipePasswords(SavedPasswordMap& passwords)
{
    for (auto& [key, password] : passwords)
        WipeBytes(password.data(), password.size());
    passwords.clear();
}

namespace {

const SecretSchema kDevicePasswordSchema = {
    .name = "org.ortelcraft.DevicePassword",
    // Entries are found by their attributes alone, whichever program
    // stored them.
    .flags = SECRET_SCHEMA_DONT_MATCH_NAME,
    .attributes =
        {
            {"list", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"address", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
    .reserved = 0,
    .reserved1 = nullptr,
    .reserved2 = nullptr,
    .reserved3 = nullptr,
    .reserved4 = nullptr,
    .reserved5 = nullptr,
    .reserved6 = nullptr,
    .reserved7 = nullptr,
};

// How long a call that was cancelled at its time-out may take to notice.
constexpr guint kCancelGraceMs = 500;

// A session bus that is there to be asked.  Without one GLib would try to
// start a bus of its own (X11 autolaunch), which must not happen here.
bool SessionBusConfigured()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat st;
    std::string bus = std::string(runtime) + "/bus";
    return stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

struct HashTable {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    ~HashTable() { g_hash_table_unref(table); }
    void Set(const char* key, const std::string& value)
    {
        g_hash_table_insert(table, const_cast<char*>(key), const_cast<char*>(value.c_str()));
    }
};

const char* Attribute(GHashTable* attributes, const char* key)
{
    auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, key));
    return value ? value : "";
}

// The state of one asynchronous call; shared between the waiter and the
// completion callback, which may come after the waiter gave up.
struct Pending {
    GAsyncResult* result = nullptr;
    bool done = false;
    bool giveUp = false;
    ~Pending()
    {
        if (result)
            g_object_unref(result);
    }
};

void Finished(GObject*, GAsyncResult* result, gpointer data)
{
    auto* holder = static_cast<std::shared_ptr<Pending>*>(data);
    (*holder)->result = G_ASYNC_RESULT(g_object_ref(result));
    (*holder)->done = true;
    delete holder;
}

using Starter = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

class SecretServiceStore final : public CredentialStore {
public:
    explicit SecretServiceStore(std::chrono::milliseconds timeout)
        : context_(g_main_context_new()), timeout_(timeout)
    {
    }

    ~SecretServiceStore() override
    {
        if (collection_)
            g_object_unref(collection_);
        if (service_) {
            g_object_unref(service_);
            // The shared connection belongs to this store's context; the
            // next store starts afresh in its own.
            secret_service_disconnect();
        }
        g_main_context_unref(context_);
    }

    bool Load(const std::string& list, SavedPasswordMap& out) override
    {
        StartCall();
        if (!Connect())
            return false;
        HashTable attributes;
        attributes.Set("list", list);
        GList* items = nullptr;
        bool ok = Call(
            [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                secret_service_search(service_, &kDevicePasswordSchema, attributes.table,
                                      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                      c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { items = secret_service_search_finish(service_, r, e); });
        if (!ok)
            return false;
        for (GList* l = items; l; l = l->next) {
            auto* item = SECRET_ITEM(l->data);
            if (secret_item_get_locked(item))
                continue;  // would need an unlock prompt
            SecretValue* value = secret_item_get_secret(item);
            if (!value)
                continue;
            GHashTable* itemAttributes = secret_item_get_attributes(item);
            gsize length = 0;
            const gchar* secret = secret_value_get(value, &length);
            std::string& password =
                out[{Attribute(itemAttributes, "name"), Attribute(itemAttributes, "address")}];
            WipeBytes(password.data(), password.size());
            password.assign(secret, length);
            g_hash_table_unref(itemAttributes);
            secret_value_unref(value);
        }
        g_list_free_full(items, g_object_unref);
        return true;
    }

    bool Store(const std::string& list, const CredentialKey& key, std::string_view password) override
    {
        StartCall();
        if (!Connect() || !DefaultCollection())
            return false;
        if (secret_collection_get_locked(collection_)) {
            broken_ = true;  // unlocking would prompt
            return false;
        }
        HashTable attributes;
        attributes.Set("list", list);
        attributes.Set("name", key.Name);
        attributes.Set("address", key.Address);
        std::string label = "Ortelcraft " + key.Name + " (" + key.Address + ")";
        SecretValue* value =
            secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain");
        SecretItem* item = nullptr;
        bool ok = Call(
            [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                secret_item_create(collection_, &kDevicePasswordSchema, attributes.table, label.c_str(), value,
                                   SECRET_ITEM_CREATE_REPLACE, c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { item = secret_item_create_finish(r, e); });
        secret_value_unref(value);
        if (item)
            g_object_unref(item);
        return ok;
    }

    bool Clear(const std::string& list, const CredentialKey& key) override
    {
        StartCall();
        if (!Connect())
            return false;
        HashTable attributes;
        attributes.Set("list", list);
        attributes.Set("name", key.Name);
        attributes.Set("address", key.Address);
        return Call(
            [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                secret_service_clear(service_, &kDevicePasswordSchema, attributes.table, c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { secret_service_clear_finish(service_, r, e); });
    }

private:
    // Every step of one call shares its time.
    void StartCall() { deadline_ = g_get_monotonic_time() + timeout_.count() * 1000; }

    bool Connect()
    {
        if (service_)
            return !broken_;
        if (broken_ || !SessionBusConfigured()) {
            broken_ = true;
            return false;
        }
        bool ok = Call(
            [](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                secret_service_get(SECRET_SERVICE_OPEN_SESSION, c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { service_ = secret_service_get_finish(r, e); });
        return ok && service_ != nullptr;
    }

    // The collection new passwords go to; none (a failure) when the service
    // has no default collection, since making one would prompt.
    bool DefaultCollection()
    {
        if (collection_)
            return true;
        bool ok = Call(
            [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                secret_collection_for_alias(service_, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { collection_ = secret_collection_for_alias_finish(r, e); });
        if (!ok)
            return false;
        if (!collection_)
            broken_ = true;
        return collection_ != nullptr;
    }

    // Runs one asynchronous call (Run) and hands its result to finish;
    // false when the call did not finish in time or finish reported an error.
    template <class Finish>
    bool Call(const Starter& start, Finish&& finish)
    {
        auto pending = Run(start);
        if (!pending)
            return false;
        GError* error = nullptr;
        finish(pending->result, &error);
        if (!error)
            return true;
        g_error_free(error);
        broken_ = true;
        return false;
    }

    // Starts a call in the store's own main context and runs that context
    // until the call has finished or its time is up.  A call that is still
    // running then is cancelled; when even that does not end it, the store
    // gives up on it and on itself.  Returns the finished call, or nullptr.
    std::shared_ptr<Pending> Run(const Starter& start)
    {
        auto pending = std::make_shared<Pending>();
        GCancellable* cancellable = g_cancellable_new();
        g_main_context_push_thread_default(context_);
        start(cancellable, Finished, new std::shared_ptr<Pending>(pending));

        gint64 left = std::max<gint64>(0, (deadline_ - g_get_monotonic_time()) / 1000);
        GSource* timer = g_timeout_source_new(static_cast<guint>(left));
        g_source_set_callback(
            timer,
            [](gpointer c) -> gboolean {
                g_cancellable_cancel(G_CANCELLABLE(c));
                return G_SOURCE_REMOVE;
            },
            cancellable, nullptr);
        g_source_attach(timer, context_);
        GSource* lastTimer = g_timeout_source_new(static_cast<guint>(left) + kCancelGraceMs);
        g_source_set_callback(
            lastTimer,
            [](gpointer p) -> gboolean {
                static_cast<Pending*>(p)->giveUp = true;
                return G_SOURCE_REMOVE;
            },
            pending.get(), nullptr);
        g_source_attach(lastTimer, context_);

        while (!pending->done && !pending->giveUp)
            g_main_context_iteration(context_, TRUE);

        g_source_destroy(timer);
        g_source_unref(timer);
        g_source_destroy(lastTimer);
        g_source_unref(lastTimer);
        g_main_context_pop_thread_default(context_);
        bool timedOut = g_cancellable_is_cancelled(cancellable);
        g_object_unref(cancellable);
        if (!pending->done || timedOut) {
            broken_ = true;
            return nullptr;
        }
        return pending;
    }

    GMainContext* context_;
    std::chrono::milliseconds timeout_;
    gint64 deadline_ = 0;  // of the running call, in microseconds
    SecretService* service_ = nullptr;
    SecretCollection* collection_ = nullptr;
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<CredentialStore> NewSecretServiceStore(std::chrono::milliseconds timeout)
{
    return std::make_unique<SecretServiceStore>(timeout);
}
