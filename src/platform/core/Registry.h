// Type registries: component and data-asset factories by type name, the operations that control
// bindings may call, and enum value names for fields.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class Component;
class DataAsset;
class GameObject;

// The argument a binding passes: none, a fixed value from the template, or the control's own
// value (a toggle's state).
using BindingArg = std::variant<std::monostate, bool, int, float, std::string, Handle<GameObject>, Handle<Component>>;

// Types are linked by name strings alone, so registration order does not matter and a base need
// not be registered itself. Everything is static: one table serves the whole program.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Op = std::function<void(Component*, const BindingArg&)>;

    static void Register(std::string name, std::string base, Factory f);
    // Hands ownership to the caller, or returns null when the name is unknown or has no factory.
    // The component belongs to no GameObject until it is attached.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    static bool IsA(std::string_view type, std::string_view base);  // type == base or derives from it

    // Adding the same operation name to a type again replaces the earlier function, so overloads
    // of a member function need distinct names.
    static void AddOp(std::string_view type, std::string op, Op f);
    // Finds an operation on `type` or its registered bases.
    static const Op* FindOp(std::string_view type, std::string_view op);

private:
    // The factory may be empty when only operations have been added. std::less<> lets ops be
    // searched with a string_view without building a string.
    struct Info {
        std::string base;
        Factory factory;
        std::map<std::string, Op, std::less<>> ops;
    };
    static std::map<std::string, Info, std::less<>>& Types();
};

// Builds the BindingArg → typed argument calls for member functions.
template <class T> struct OpBinder {
    // The registered name under which the operations are filed. Each call returns the binder, so
    // registrations can be chained.
    std::string type;
    // The argument is ignored. The static_cast is unchecked in this and the other overloads: the
    // component passed must really be a T or derive from it, which holds when the operation was
    // looked up by the component's own type name.
    OpBinder& operator()(std::string name, void (T::*fn)()) {
        ComponentRegistry::AddOp(type, std::move(name), [fn](Component* c, const BindingArg&) { (static_cast<T*>(c)->*fn)(); });
        return *this;
    }
    // Accepts a bool, or an int where nonzero means true. Other kinds of argument, including none,
    // call the function with false.
    OpBinder& operator()(std::string name, void (T::*fn)(bool)) {
        ComponentRegistry::AddOp(type, std::move(name), [fn](Component* c, const BindingArg& a) {
            bool v = false;
            if (auto* b = std::get_if<bool>(&a)) v = *b;
            else if (auto* i = std::get_if<int>(&a)) v = *i != 0;
            (static_cast<T*>(c)->*fn)(v);
        });
        return *this;
    }
    // A float is truncated toward zero, so 2.9 arrives as 2 and -2.9 as -2. A bool is not
    // converted: it arrives as 0, like any other unmatched kind.
    OpBinder& operator()(std::string name, void (T::*fn)(int)) {
        ComponentRegistry::AddOp(type, std::move(name), [fn](Component* c, const BindingArg& a) {
            int v = 0;
            if (auto* i = std::get_if<int>(&a)) v = *i;
            else if (auto* f = std::get_if<float>(&a)) v = static_cast<int>(*f);
            (static_cast<T*>(c)->*fn)(v);
        });
        return *this;
    }
    // Mirrors the int form: an int is widened, anything else but a float arrives as 0.
    OpBinder& operator()(std::string name, void (T::*fn)(float)) {
        ComponentRegistry::AddOp(type, std::move(name), [fn](Component* c, const BindingArg& a) {
            float v = 0;
            if (auto* f = std::get_if<float>(&a)) v = *f;
            else if (auto* i = std::get_if<int>(&a)) v = static_cast<float>(*i);
            (static_cast<T*>(c)->*fn)(v);
        });
        return *this;
    }
    // Only a string argument is passed on; numbers are not formatted and arrive as an empty
    // string.
    OpBinder& operator()(std::string name, void (T::*fn)(const std::string&)) {
        ComponentRegistry::AddOp(type, std::move(name), [fn](Component* c, const BindingArg& a) {
            std::string v;
            if (auto* s = std::get_if<std::string>(&a)) v = *s;
            (static_cast<T*>(c)->*fn)(v);
        });
        return *this;
    }
    // The target function must accept null: it gets null when the argument is not a component
    // handle, when the handle's object has been destroyed, or when the component is not a C. A
    // Handle<GameObject> is not searched for a C.
    template <class C> OpBinder& operator()(std::string name, void (T::*fn)(C*)) {
        ComponentRegistry::AddOp(type, std::move(name), [fn](Component* c, const BindingArg& a) {
            C* v = nullptr;
            if (auto* h = std::get_if<Handle<Component>>(&a)) v = dynamic_cast<C*>(h->Get());
            (static_cast<T*>(c)->*fn)(v);
        });
        return *this;
    }
};

// Has no base chain or operations, only factories. Registering a name twice keeps the later
// factory, and Create returns null for an unknown name.
class DataAssetRegistry {
public:
    using Factory = std::function<std::unique_ptr<DataAsset>()>;
    static void Register(std::string name, Factory f);
    static std::unique_ptr<DataAsset> Create(std::string_view name);

private:
    static std::map<std::string, Factory, std::less<>>& Types();
};

// Enum names for fields: specialise EnumNames<E> with LR_ENUM_NAMES.
template <class E> struct EnumNames {
    // Lets templates test at compile time whether an enum has names; Values() exists only in the
    // specialisations.
    static constexpr bool kDefined = false;
};

// Use at global scope, since it specialises a template of namespace engine. The arguments are
// braced {value, "name"} pairs; their inner commas survive because __VA_ARGS__ pastes them back
// unchanged.
#define LR_ENUM_NAMES(E, ...)                                                        \
    template <> struct engine::EnumNames<E> {                                        \
        static constexpr bool kDefined = true;                                       \
        static const std::vector<std::pair<int, const char*>>& Values() {            \
            static const std::vector<std::pair<int, const char*>> v = {__VA_ARGS__}; \
            return v;                                                                \
        }                                                                            \
    };

namespace detail {
// Runs the function in its constructor, so a static object of this type performs a registration
// while its source file's statics are initialised.
struct StaticRegistration {
    explicit StaticRegistration(const std::function<void()>& f) { f(); }
};
}  // namespace detail

#define LR_CAT2(a, b) a##b
#define LR_CAT(a, b) LR_CAT2(a, b)

// Registers a component type (in a .cpp): LR_REGISTER_COMPONENT(GamePlay, Behaviour, ops...)
// where ops is a lambda taking OpBinder<T>& that lists the operations bindings may call.
#define LR_REGISTER_COMPONENT(T, BASE, ...)                                                        \
    static ::engine::detail::StaticRegistration LR_CAT(lr_reg_, __LINE__)([] {                     \
        ::engine::ComponentRegistry::Register(T::kTypeName, #BASE, [] { return std::make_unique<T>(); }); \
        ::engine::OpBinder<T> binder{T::kTypeName};                                                 \
        auto ops = [](::engine::OpBinder<T>&) {};                                                   \
        __VA_OPT__(auto ops2 = __VA_ARGS__; ops2(binder);)                                          \
        ops(binder);                                                                                \
    })

// T needs a kTypeName and a default constructor. The variable is named after the line, so two
// registrations in one file must stand on different lines.
#define LR_REGISTER_DATA_ASSET(T)                                                                  \
    static ::engine::detail::StaticRegistration LR_CAT(lr_reg_, __LINE__)(                          \
        [] { ::engine::DataAssetRegistry::Register(T::kTypeName, [] { return std::make_unique<T>(); }); })

}  // namespace engine
