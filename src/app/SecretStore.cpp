// SPDX-License-Identifier: MIT
#include "app/SecretStore.h"

#ifdef TRAWLIX_HAVE_LIBSECRET
// libsecret's headers use "signals" as a name, which Qt's keyword would replace.
#undef signals
#include <libsecret/secret.h>
#define signals Q_SIGNALS
#endif

namespace secret_store {

namespace {

std::string ServerKey(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

#ifdef TRAWLIX_HAVE_LIBSECRET
const SecretSchema* Schema() {
    static const SecretSchema schema = {"org.trawlix.ServerPassword",
                                        SECRET_SCHEMA_NONE,
                                        {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

std::string TakeError(GError* error) {
    std::string text = error && error->message ? error->message : "the secret store failed";
    if (error) g_error_free(error);
    return text;
}
#endif

}  // namespace

std::string EntryName(const std::string& host, int port) {
    return "Trawlix: " + ServerKey(host, port);
}

#ifdef TRAWLIX_HAVE_LIBSECRET

bool Available() {
    return true;
}

std::string Remember(const ServerCredentials& credentials) {
    Forget(credentials.host, credentials.port);
    GError* error = nullptr;
    const std::string server = ServerKey(credentials.host, credentials.port);
    const gboolean stored = secret_password_store_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, EntryName(credentials.host, credentials.port).c_str(),
        credentials.password.c_str(), nullptr, &error, "server", server.c_str(), "user",
        credentials.user.c_str(), nullptr);
    return stored ? std::string() : TakeError(error);
}

std::optional<ServerCredentials> Recall(const std::string& host, int port) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    const std::string server = ServerKey(host, port);
    g_hash_table_insert(attributes, const_cast<char*>("server"), const_cast<char*>(server.c_str()));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(
        nullptr, Schema(), attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &error);
    g_hash_table_unref(attributes);
    if (error) g_error_free(error);
    std::optional<ServerCredentials> found;
    if (items) {
        auto* item = static_cast<SecretItem*>(items->data);
        GHashTable* kept = secret_item_get_attributes(item);
        const auto* user = static_cast<const char*>(g_hash_table_lookup(kept, "user"));
        SecretValue* value = secret_item_get_secret(item);
        if (user && value) {
            found = ServerCredentials{host, port, user, secret_value_get_text(value)};
        }
        if (value) secret_value_unref(value);
        g_hash_table_unref(kept);
    }
    g_list_free_full(items, g_object_unref);
    return found;
}

bool Forget(const std::string& host, int port) {
    GError* error = nullptr;
    const std::string server = ServerKey(host, port);
    const gboolean removed =
        secret_password_clear_sync(Schema(), nullptr, &error, "server", server.c_str(), nullptr);
    if (error) g_error_free(error);
    return removed;
}

#else

bool Available() {
    return false;
}

std::string Remember(const ServerCredentials&) {
    return "this build has no access to the desktop's secret store";
}

std::optional<ServerCredentials> Recall(const std::string&, int) {
    return std::nullopt;
}

bool Forget(const std::string&, int) {
    return false;
}

#endif

}  // namespace secret_store
