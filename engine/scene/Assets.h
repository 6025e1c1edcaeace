// Assets: JSON files under the assets folder (Paths::AssetsRoot()), loaded by their path relative
// to it ("materials/red.json"), parsed once and cached per (type, path) for the rest of the run.
//
// What a file turns into is decided by its asset kind: a loader from JSON to a shared object,
// registered per C++ type by the module that owns the type (render registers materials, anim
// clips, the scene module templates; reflected records register themselves, Reflection.h).
// Errors are AssetError exceptions that name the file, the JSON pointer inside it and what was
// expected there; they are logged once by TryLoad and by the scene loader.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Object;

// "<file>: <pointer>: <message>", e.g. "templates/enemy.json: /components/0/speed: expected a number".
class AssetError : public std::runtime_error {
public:
    AssetError(std::string file, std::string pointer, std::string message);
    const std::string& file() const { return _file; }
    const std::string& pointer() const { return _pointer; }  // JSON pointer; empty for the whole file
    const std::string& message() const { return _message; }

private:
    std::string _file, _pointer, _message;
};

// Where a loader is in which file, and the references by id that wait until the file's objects
// exist. Loaders push a key or index before descending so errors carry the exact pointer.
class LoadContext {
public:
    explicit LoadContext(std::string file);
    const std::string& file() const { return _file; }
    std::string pointer() const;  // "/objects/3/components/0/speed"; "" at the top

    void Push(std::string_view key);
    void Push(size_t index);
    void Pop();
    // RAII form of Push/Pop.
    class Scope {
    public:
        Scope(LoadContext& ctx, std::string_view key) : _ctx(ctx) { ctx.Push(key); }
        Scope(LoadContext& ctx, size_t index) : _ctx(ctx) { ctx.Push(index); }
        ~Scope() { _ctx.Pop(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& _ctx;
    };

    // Throws an AssetError at the current pointer: `expectation` says what should have been there.
    [[noreturn]] void Fail(std::string_view expectation) const;

    // A reference by id waiting for resolution. `bind` receives the object or component declared
    // with that id and returns false when it is not of the field's type.
    struct PendingReference {
        std::string id;
        std::string pointer;
        std::string expected;  // e.g. "a reference to a Transform"
        std::function<bool(Object*)> bind;
    };
    void DeferReference(std::string id, std::string expected, std::function<bool(Object*)> bind);
    std::vector<PendingReference>& pendingReferences() { return _pending; }
    // Whether references by id are allowed here (scenes and templates; not plain data records).
    bool allowsReferences() const { return _allowsReferences; }
    void SetAllowsReferences(bool allow) { _allowsReferences = allow; }
    // Whether every problem must fail the load. Loaders that skip a bad part of a file with a logged
    // error (animator states, clip curves) throw instead when this is set: a hot reload applies a
    // file only when all of it is good.
    bool strict() const { return _strict; }
    void SetStrict(bool strict) { _strict = strict; }

private:
    std::string _file;
    std::vector<std::string> _path;
    std::vector<PendingReference> _pending;
    bool _allowsReferences = false;
    bool _strict = false;
};

// A field that names another asset by path. Loaded eagerly with its owner; null path = no asset.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::string path, std::shared_ptr<const T> asset)
        : _path(std::move(path)), _asset(std::move(asset)) {}

    const T* get() const { return _asset.get(); }
    const T* operator->() const { return _asset.get(); }
    const T& operator*() const { return *_asset; }
    explicit operator bool() const { return _asset != nullptr; }
    const std::string& path() const { return _path; }
    const std::shared_ptr<const T>& shared() const { return _asset; }
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a._asset == b._asset; }

private:
    std::string _path;
    std::shared_ptr<const T> _asset;
};

class Assets {
public:
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const nlohmann::json& root, LoadContext& ctx)>;

    // Registers (or replaces) how files become T. `kind` names it in messages ("material").
    template <class T>
    // NOLINTNEXTLINE(performance-unnecessary-value-param): moved on; the check misses it in a template
    static void RegisterKind(std::string kind, Loader<T> loader) {
        RegisterErased(
            typeid(T), std::move(kind),
            [loader = std::move(loader)](const nlohmann::json& j, LoadContext& ctx) -> std::shared_ptr<void> {
                return loader(j, ctx);
            });
    }
    template <class T>
    static bool HasKind() {
        return KindName(typeid(T)) != nullptr;
    }

    // Loads (or returns the cached) asset at `path`. Throws AssetError on a missing or bad file or
    // when no kind is registered for T.
    template <class T>
    static std::shared_ptr<const T> Load(std::string_view path) {
        return std::static_pointer_cast<const T>(LoadErased(typeid(T), path));
    }
    // The same object as Load, writable: for the rare code that edits shared data at run time
    // (debug cheats). Every holder of the asset sees the change.
    template <class T>
    static std::shared_ptr<T> LoadMutable(std::string_view path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
    }
    template <class T>
    static AssetRef<T> LoadRef(std::string_view path) {
        return AssetRef<T>(Normalize(path), Load<T>(path));
    }
    // Load that logs the error and returns null instead of throwing.
    template <class T>
    static std::shared_ptr<const T> TryLoad(std::string_view path, std::string* error = nullptr) {
        return std::static_pointer_cast<const T>(TryLoadErased(typeid(T), path, error));
    }

    // Parses a file. Throws AssetError naming the file (and line/column for syntax errors).
    static nlohmann::json ReadJson(std::string_view path);
    static bool Exists(std::string_view path);
    // "./a//b\\c.json" -> "a/b/c.json"; refuses absolute paths and ".." (AssetError).
    static std::string Normalize(std::string_view path);
    // Forgets every cached asset (tests; a changed assets root). Holders keep their objects.
    static void ClearCache();

    // ---- hot reload (see AssetWatcher) -----------------------------------------------------------
    // How a reloaded file reaches what was loaded from it before. By default a reload caches a new
    // object: later loads get it, holders keep the old one until they are pointed at the new one.
    // A kind whose objects can take new content in place registers `apply`: it copies `fresh`
    // into `live` (every holder sees the change at once), or refuses with a reason in `why`, and
    // the old content stays.
    using ReloadApply = std::function<bool(void* live, const void* fresh, std::string& why)>;
    static void SetReloadInPlace(std::type_index type, ReloadApply apply);
    template <class T>
    static void SetReloadInPlace(std::function<bool(T& live, const T& fresh, std::string& why)> apply) {
        SetReloadInPlace(typeid(T),
                         [apply = std::move(apply)](void* live, const void* fresh, std::string& why) {
                             return apply(*static_cast<T*>(live), *static_cast<const T*>(fresh), why);
                         });
    }
    static const ReloadApply* ReloadInPlace(std::type_index type);
    // The types the file at `path` is cached as (it may be loaded as several).
    static std::vector<std::type_index> CachedTypes(std::string_view path);
    // The cached object, or null.
    static std::shared_ptr<void> Cached(std::type_index type, std::string_view path);
    // Parses the file again as `type`, bypassing the cache and leaving it as it is, strictly (see
    // LoadContext::strict): any problem throws AssetError.
    static std::shared_ptr<void> LoadFresh(std::type_index type, std::string_view path);
    // Makes `asset` the cached object of (type, path).
    static void SetCached(std::type_index type, std::string_view path, std::shared_ptr<void> asset);
    // Every cached (type, path, object), in no particular order.
    static void ForEachCached(
        const std::function<void(std::type_index, const std::string&, const std::shared_ptr<void>&)>& f);

    static const std::string* KindName(std::type_index type);
    using ErasedLoader = std::function<std::shared_ptr<void>(const nlohmann::json&, LoadContext&)>;
    static void RegisterErased(std::type_index type, std::string kind, ErasedLoader loader);
    static std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path);
    static std::shared_ptr<void> TryLoadErased(std::type_index type, std::string_view path,
                                               std::string* error);
};

}  // namespace engine
