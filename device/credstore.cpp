#include "device/credstore.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

// For the types and constants only: the procedures come from the library
// loaded at first use (SecretLibrary), so that a run that never talks to the
// keyring neither loads nor links it and its GLib.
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

// The procedures of libsecret and GLib the store calls.
#define ORTEL_SECRET_PROCEDURES(F) \
    F(secret_service_get) \
    F(secret_service_get_finish) \
    F(secret_service_disconnect) \
    F(secret_service_search) \
    F(secret_service_search_finish) \
    F(secret_service_clear) \
    F(secret_service_clear_finish) \
    F(secret_collection_for_alias) \
    F(secret_collection_for_alias_finish) \
    F(secret_collection_get_locked) \
    F(secret_item_create) \
    F(secret_item_create_finish) \
    F(secret_item_get_locked) \
    F(secret_item_get_secret) \
    F(secret_item_get_attributes) \
    F(secret_value_new) \
    F(secret_value_get) \
    F(secret_value_unref) \
    F(g_hash_table_new) \
    F(g_hash_table_insert) \
    F(g_hash_table_lookup) \
    F(g_hash_table_unref) \
    F(g_str_hash) \
    F(g_str_equal) \
    F(g_object_ref) \
    F(g_object_unref) \
    F(g_list_free_full) \
    F(g_error_free) \
    F(g_get_monotonic_time) \
    F(g_main_context_new) \
    F(g_main_context_unref) \
    F(g_main_context_push_thread_default) \
    F(g_main_context_pop_thread_default) \
    F(g_main_context_iteration) \
    F(g_cancellable_new) \
    F(g_cancellable_cancel) \
    F(g_cancellable_is_cancelled) \
    F(g_timeout_source_new) \
    F(g_source_set_callback) \
    F(g_source_attach) \
    F(g_source_destroy) \
    F(g_source_unref)

// libsecret, loaded when a store first talks to the Secret Service, with
// the procedures above (GLib's come from the libraries libsecret brings).
// The libraries stay loaded to the end of the process: GLib's types cannot
// be unregistered.  A member named after a procedure that GLib also defines
// as a macro (g_object_ref) is called in parentheses.
struct SecretLibrary {
#define ORTEL_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
    ORTEL_SECRET_PROCEDURES(ORTEL_SECRET_MEMBER)
#undef ORTEL_SECRET_MEMBER

    // The library file and its procedures; nullptr and why not (the loader's
    // words) when the file or one of them cannot be had.
    static std::unique_ptr<SecretLibrary> Open(const std::string& file, std::string& problem)
    {
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            const char* error = dlerror();
            problem = error ? error : file;
            return nullptr;
        }
        auto lib = std::make_unique<SecretLibrary>();
        bool complete = true;
#define ORTEL_SECRET_RESOLVE(name)                                                        \
    if (complete) {                                                                       \
        lib->name = reinterpret_cast<decltype(lib->name)>(dlsym(handle, #name));          \
        if (!lib->name) {                                                                 \
            const char* error = dlerror();                                                \
            problem = error ? error : file + ": " #name;                                  \
            complete = false;                                                             \
        }                                                                                 \
    }
        ORTEL_SECRET_PROCEDURES(ORTEL_SECRET_RESOLVE)
#undef ORTEL_SECRET_RESOLVE
        if (!complete) {
            dlclose(handle);
            return nullptr;
        }
        return lib;
    }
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
    explicit HashTable(const SecretLibrary& lib) : lib(lib), table(lib.g_hash_table_new(lib.g_str_hash, lib.g_str_equal)) {}
    ~HashTable() { lib.g_hash_table_unref(table); }
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    void Set(const char* key, const std::string& value)
    {
        lib.g_hash_table_insert(table, const_cast<char*>(key), const_cast<char*>(value.c_str()));
    }
    const SecretLibrary& lib;
    GHashTable* table;
};

const char* Attribute(const SecretLibrary& lib, GHashTable* attributes, const char* key)
{
    auto* value = static_cast<const char*>(lib.g_hash_table_lookup(attributes, key));
    return value ? value : "";
}

// The state of one asynchronous call; shared between the waiter and the
// completion callback, which may come after the waiter gave up.
struct Pending {
    explicit Pending(std::shared_ptr<const SecretLibrary> lib) : lib(std::move(lib)) {}
    ~Pending()
    {
        if (result)
            lib->g_object_unref(result);
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    std::shared_ptr<const SecretLibrary> lib;
    GAsyncResult* result = nullptr;
    bool done = false;
    bool giveUp = false;
};

void Finished(GObject*, GAsyncResult* result, gpointer data)
{
    auto* holder = static_cast<std::shared_ptr<Pending>*>(data);
    Pending& pending = **holder;
    pending.result = static_cast<GAsyncResult*>((pending.lib->g_object_ref)(result));
    pending.done = true;
    delete holder;
}

using Starter = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;

class SecretServiceStore final : public CredentialStore {
public:
    SecretServiceStore(std::chrono::milliseconds timeout, std::string library)
        : timeout_(timeout), libraryFile_(std::move(library))
    {
    }

    ~SecretServiceStore() override
    {
        if (!lib_)
            return;
        if (collection_)
            lib_->g_object_unref(collection_);
        if (service_) {
            lib_->g_object_unref(service_);
            // The shared connection belongs to this store's context; the
            // next store starts afresh in its own.
            lib_->secret_service_disconnect();
        }
        lib_->g_main_context_unref(context_);
    }

    SecretServiceStore(const SecretServiceStore&) = delete;
    SecretServiceStore& operator=(const SecretServiceStore&) = delete;

    std::string Problem() const override { return problem_; }

    bool Load(const std::string& list, SavedPasswordMap& out) override
    {
        StartCall();
        if (!Connect())
            return false;
        const SecretLibrary& lib = *lib_;
        HashTable attributes(lib);
        attributes.Set("list", list);
        GList* items = nullptr;
        bool ok = Call(
            [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                lib.secret_service_search(service_, &kDevicePasswordSchema, attributes.table,
                                      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                      c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { items = lib.secret_service_search_finish(service_, r, e); });
        if (!ok)
            return false;
        for (GList* l = items; l; l = l->next) {
            auto* item = static_cast<SecretItem*>(l->data);
            if (lib.secret_item_get_locked(item))
                continue;  // would need an unlock prompt
            SecretValue* value = lib.secret_item_get_secret(item);
            if (!value)
                continue;
            GHashTable* itemAttributes = lib.secret_item_get_attributes(item);
            gsize length = 0;
            const gchar* secret = lib.secret_value_get(value, &length);
            std::string& password =
                out[{Attribute(lib, itemAttributes, "name"), Attribute(lib, itemAttributes, "address")}];
            WipeBytes(password.data(), password.size());
            password.assign(secret, length);
            lib.g_hash_table_unref(itemAttributes);
            lib.secret_value_unref(value);
        }
        lib.g_list_free_full(items, lib.g_object_unref);
        return true;
    }

    bool Store(const std::string& list, const CredentialKey& key, std::string_view password) override
    {
        StartCall();
        if (!Connect() || !DefaultCollection())
            return false;
        const SecretLibrary& lib = *lib_;
        if (lib.secret_collection_get_locked(collection_)) {
            broken_ = true;  // unlocking would prompt
            return false;
        }
        HashTable attributes(lib);
        attributes.Set("list", list);
        attributes.Set("name", key.Name);
        attributes.Set("address", key.Address);
        std::string label = "Ortelcraft " + key.Name + " (" + key.Address + ")";
        SecretValue* value =
            lib.secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain");
        SecretItem* item = nullptr;
        bool ok = Call(
            [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                lib.secret_item_create(collection_, &kDevicePasswordSchema, attributes.table, label.c_str(), value,
                                   SECRET_ITEM_CREATE_REPLACE, c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { item = lib.secret_item_create_finish(r, e); });
        lib.secret_value_unref(value);
        if (item)
            lib.g_object_unref(item);
        return ok;
    }

    bool Clear(const std::string& list, const CredentialKey& key) override
    {
        StartCall();
        if (!Connect())
            return false;
        const SecretLibrary& lib = *lib_;
        HashTable attributes(lib);
        attributes.Set("list", list);
        attributes.Set("name", key.Name);
        attributes.Set("address", key.Address);
        return Call(
            [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                lib.secret_service_clear(service_, &kDevicePasswordSchema, attributes.table, c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { lib.secret_service_clear_finish(service_, r, e); });
    }

private:
    // Every step of one call shares its time.
    void StartCall() { deadline_ = std::chrono::steady_clock::now() + timeout_; }

    // The library, loaded when the store is first used with a session bus to
    // talk to; false (and the store broken) when it cannot be loaded.
    bool LoadLibrary()
    {
        if (lib_)
            return true;
        std::unique_ptr<SecretLibrary> lib = SecretLibrary::Open(libraryFile_, problem_);
        if (!lib) {
            broken_ = true;
            return false;
        }
        lib_ = std::move(lib);
        context_ = lib_->g_main_context_new();
        return true;
    }

    bool Connect()
    {
        if (service_)
            return !broken_;
        if (broken_ || !SessionBusConfigured() || !LoadLibrary()) {
            broken_ = true;
            return false;
        }
        const SecretLibrary& lib = *lib_;
        bool ok = Call(
            [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                lib.secret_service_get(SECRET_SERVICE_OPEN_SESSION, c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { service_ = lib.secret_service_get_finish(r, e); });
        return ok && service_ != nullptr;
    }

    // The collection new passwords go to; none (a failure) when the service
    // has no default collection, since making one would prompt.
    bool DefaultCollection()
    {
        if (collection_)
            return true;
        const SecretLibrary& lib = *lib_;
        bool ok = Call(
            [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
                lib.secret_collection_for_alias(service_, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, c, cb, d);
            },
            [&](GAsyncResult* r, GError** e) { collection_ = lib.secret_collection_for_alias_finish(r, e); });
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
        lib_->g_error_free(error);
        broken_ = true;
        return false;
    }

    // Starts a call in the store's own main context and runs that context
    // until the call has finished or its time is up.  A call that is still
    // running then is cancelled; when even that does not end it, the store
    // gives up on it and on itself.  Returns the finished call, or nullptr.
    std::shared_ptr<Pending> Run(const Starter& start)
    {
        const SecretLibrary& lib = *lib_;
        auto pending = std::make_shared<Pending>(lib_);
        GCancellable* cancellable = lib.g_cancellable_new();
        lib.g_main_context_push_thread_default(context_);
        start(cancellable, Finished, new std::shared_ptr<Pending>(pending));

        auto left = std::max<std::chrono::milliseconds::rep>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now())
                   .count());
        // The timer cancels the call; it is handed the procedure that does it
        // along with the call's cancellable.
        struct Cancel {
            decltype(&::g_cancellable_cancel) cancel;
            GCancellable* cancellable;
        } cancel{lib.g_cancellable_cancel, cancellable};
        GSource* timer = lib.g_timeout_source_new(static_cast<guint>(left));
        lib.g_source_set_callback(
            timer,
            [](gpointer c) -> gboolean {
                auto* call = static_cast<Cancel*>(c);
                call->cancel(call->cancellable);
                return G_SOURCE_REMOVE;
            },
            &cancel, nullptr);
        lib.g_source_attach(timer, context_);
        GSource* lastTimer = lib.g_timeout_source_new(static_cast<guint>(left) + kCancelGraceMs);
        lib.g_source_set_callback(
            lastTimer,
            [](gpointer p) -> gboolean {
                static_cast<Pending*>(p)->giveUp = true;
                return G_SOURCE_REMOVE;
            },
            pending.get(), nullptr);
        lib.g_source_attach(lastTimer, context_);

        while (!pending->done && !pending->giveUp)
            lib.g_main_context_iteration(context_, TRUE);

        lib.g_source_destroy(timer);
        lib.g_source_unref(timer);
        lib.g_source_destroy(lastTimer);
        lib.g_source_unref(lastTimer);
        lib.g_main_context_pop_thread_default(context_);
        bool timedOut = lib.g_cancellable_is_cancelled(cancellable);
        lib.g_object_unref(cancellable);
        if (!pending->done || timedOut) {
            broken_ = true;
            return nullptr;
        }
        return pending;
    }

    std::chrono::milliseconds timeout_;
    std::string libraryFile_;
    std::shared_ptr<const SecretLibrary> lib_;  // once loaded
    std::string problem_;                        // why it could not be
    GMainContext* context_ = nullptr;            // the store's, once loaded
    std::chrono::steady_clock::time_point deadline_;  // of the running call
    SecretService* service_ = nullptr;
    SecretCollection* collection_ = nullptr;
    bool broken_ = false;
};

}  // namespace

std::unique_ptr<CredentialStore> NewSecretServiceStore(std::chrono::milliseconds timeout, std::string library)
{
    return std::make_unique<SecretServiceStore>(timeout, std::move(library));
}
