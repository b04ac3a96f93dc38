#include "standins/Messaging.h"

#include <memory>
#include <cctype>
#include <mutex>

#include "standins/EventSink.h"
#include "standins/ServiceScheduler.h"

namespace engine {

// Handlers are called from the worker while the main thread may add or remove them.
struct Messaging::Shared {
    std::mutex mutex;
    int nextId = 1;
    std::map<int, MessageHandler> messageHandlers;
    std::map<int, TokenHandler> tokenHandlers;
    std::vector<std::string> topics;
    bool registrationOnInit = true;
    bool tokenSent = false;
};

namespace {

bool ValidTopic(const std::string& topic) {
    if (topic.empty() || topic.size() > 900) return false;
    for (unsigned char c : topic)
        if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '%')) return false;
    return true;
}

}  // namespace

Messaging::Messaging(ServiceScheduler& scheduler, EventSink& sink, std::string token)
    : scheduler_(scheduler), sink_(sink), token_(std::move(token)), shared_(std::make_shared<Shared>()) {}

Messaging::~Messaging() {
    std::lock_guard lock(shared_->mutex);
    shared_->messageHandlers.clear();
    shared_->tokenHandlers.clear();
}

int Messaging::AddMessageHandler(MessageHandler handler) {
    std::lock_guard lock(shared_->mutex);
    int id = shared_->nextId++;
    shared_->messageHandlers[id] = std::move(handler);
    return id;
}

void Messaging::RemoveMessageHandler(int id) {
    std::lock_guard lock(shared_->mutex);
    shared_->messageHandlers.erase(id);
}

int Messaging::AddTokenHandler(TokenHandler handler) {
    int id;
    bool sendToken = false;
    {
        std::lock_guard lock(shared_->mutex);
        id = shared_->nextId++;
        shared_->tokenHandlers[id] = std::move(handler);
        if (!shared_->tokenSent && shared_->registrationOnInit) sendToken = shared_->tokenSent = true;
    }
    if (sendToken) {
        auto shared = shared_;
        EventSink* sink = &sink_;
        std::string token = token_;
        scheduler_.ScheduleAfter(0.5, [shared, sink, token] {
            std::vector<TokenHandler> handlers;
            {
                std::lock_guard lock(shared->mutex);
                for (auto& [_, h] : shared->tokenHandlers) handlers.push_back(h);
            }
            if (handlers.empty()) return;
            sink->Record("messaging", "token", nlohmann::ordered_json::object());
            for (auto& h : handlers) h(token);
        });
    }
    return id;
}

void Messaging::RemoveTokenHandler(int id) {
    std::lock_guard lock(shared_->mutex);
    shared_->tokenHandlers.erase(id);
}

void Messaging::SubscribeAsync(const std::string& topic, TaskCallback done) {
    TaskResult result;
    if (!ValidTopic(topic)) {
        result = TaskResult::Fault("InvalidTopicName", "Invalid topic name: \"" + topic + "\"");
    } else {
        std::lock_guard lock(shared_->mutex);
        shared_->topics.push_back(topic);
    }
    if (result.IsCompleted()) {
        nlohmann::ordered_json p;
        p["topic"] = topic;
        sink_.Record("messaging", "subscribe", std::move(p));
    }
    ServiceScheduler& s = scheduler_;
    s.ScheduleAfter(0.3, [&s, result, done = std::move(done)] {
        s.PostToMain([result, done] {
            if (done) done(result);
        });
    });
}

void Messaging::RequestPermissionAsync(TaskCallback done) {
    nlohmann::ordered_json p;
    p["granted"] = true;
    sink_.Record("messaging", "permission", std::move(p));
    ServiceScheduler& s = scheduler_;
    s.ScheduleAfter(0.5, [&s, done = std::move(done)] {
        s.PostToMain([done] {
            if (done) done(TaskResult::Done());
        });
    });
}

void Messaging::SetTokenRegistrationOnInitEnabled(bool on) {
    std::lock_guard lock(shared_->mutex);
    shared_->registrationOnInit = on;
}

bool Messaging::TokenRegistrationOnInitEnabled() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->registrationOnInit;
}

void Messaging::InjectMessage(const PushMessage& message) {
    auto shared = shared_;
    EventSink* sink = &sink_;
    scheduler_.ScheduleAfter(0.0, [shared, sink, message] {
        nlohmann::ordered_json p;
        p["from"] = message.from;
        if (message.notification) {
            p["title"] = message.notification->title;
            p["body"] = message.notification->body;
        }
        if (!message.link.empty()) p["link"] = message.link;
        nlohmann::ordered_json data = nlohmann::ordered_json::object();
        for (auto& [k, v] : message.data) data[k] = v;
        p["data"] = std::move(data);
        sink->Record("messaging", "message", std::move(p));
        std::vector<MessageHandler> handlers;
        {
            std::lock_guard lock(shared->mutex);
            for (auto& [_, h] : shared->messageHandlers) handlers.push_back(h);
        }
        for (auto& h : handlers) h(message);
    });
}

std::vector<std::string> Messaging::Topics() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->topics;
}

}  // namespace engine
