// Long-lived managers reached through a static Instance() of their class.
//
// Singleton<T>: the game's managers (GameController, SoundManager, UIController...). Finds the
// scene's object of kind T, or makes one. Main thread only.
//
// TORVALE::Singleton<T>: the service layer. Creation under a per-class lock, and once the registered
// instance of T has been destroyed the class hands out no instance for the rest of the run (a
// duplicate that removes itself does not count).
#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "platform/device/Log.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

template <class T>
class Singleton : public engine::Behaviour {
public:
    static T* Instance() {
        if (!m_Ins) m_Ins = engine::Scene::Current().FindObjectOfType<T>();
        if (!m_Ins) {
            engine::GameObject* go = engine::Scene::Current().CreateObject(std::string(T::kTypeName) + " (Singleton)");
            m_Ins = go->AddComponent<T>();
        }
        return m_Ins.Get();
    }

protected:
    static inline engine::Handle<T> m_Ins;
};

namespace TORVALE {

// Name used in the quitting message: the class with its namespace. A class may set its own by
// declaring `static constexpr const char* kFullTypeName`.
template <class T, class = void>
struct FullTypeNameOf {
    static std::string Get() { return std::string("TORVALE::") + T::kTypeName; }
};
template <class T>
struct FullTypeNameOf<T, std::void_t<decltype(T::kFullTypeName)>> {
    static std::string Get() { return T::kFullTypeName; }
};

template <class T>
class Singleton : public engine::Behaviour {
public:
    static T* Instance() {
        if (applicationIsQuitting) {
            engine::Log::Warning("[Singleton] Instance '" + FullTypeNameOf<T>::Get() +
                                 "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        if (!instance) {
            std::lock_guard<std::mutex> lock(lockObject);
            if (!instance) {
                T* found = engine::Scene::Current().FindObjectOfType<T>();
                if (!found) {
                    engine::GameObject* go = engine::Scene::Current().CreateObject(T::kTypeName);
                    found = go->AddComponent<T>();
                }
                instance = found;
                if (found && found->gameObject()) found->gameObject()->DontDestroyOnLoad();
            }
        }
        return instance.Get();
    }

    // Creation step: a second object of the class removes itself. The instance itself (already
    // handed out by Instance() before its creation step ran) stays.
    void Awake() override {
        if (instance && instance.Get() != this) {
            engine::GameObject::Destroy(gameObject());
            return;
        }
        instance = static_cast<T*>(this);
        gameObject()->DontDestroyOnLoad();
    }

    // Destruction step: once the registered instance goes, the class hands out no instance.
    void OnDestroy() override {
        if (instance.Get() == this) applicationIsQuitting = true;
    }

    // For tests that start the run again in one process.
    static void ResetForTests() {
        instance.Reset();
        applicationIsQuitting = false;
    }

protected:
    static inline engine::Handle<T> instance;
    static inline std::mutex lockObject;
    static inline std::atomic<bool> applicationIsQuitting{false};
};

}  // namespace TORVALE
