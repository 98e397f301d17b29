#pragma once
// ServerObjectFactory: which record type the services build for each object type that a server
// answer labels ("game" for the settings object). The first registration of an object type
// wins and later ones are ignored, so the game registers before the services register their own
// base types. Registering builds the type's key tables at once. Safe from any thread.
#include "settings/server_object.hpp"

#include <functional>
#include <memory>
#include <string>

class ServerObjectFactory {
public:
    using Maker = std::function<std::unique_ptr<ServerObjectBase>()>;

    template <class T>
    static void RegisterType(const std::string& objectType) {
        static_assert(std::is_base_of_v<ServerObjectBase, T>, "RegisterType takes a record type");
        ServerObjectBase::mappingsOf<T>();
        registerMaker(objectType, [] { return std::unique_ptr<ServerObjectBase>(std::make_unique<T>()); });
    }

    // A new record (with its defaults) of the type registered for objectType; null when none is.
    static std::unique_ptr<ServerObjectBase> create(const std::string& objectType);
    static bool isRegistered(const std::string& objectType);
    // Forgets every registration (tests, and a restart of the services).
    static void clear();

private:
    static void registerMaker(const std::string& objectType, Maker maker);
};
