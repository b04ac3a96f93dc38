// Push messaging: message and token handlers, topic subscription, the notification permission.
// Handlers run on the scheduler's worker thread, as the real service calls them off the main
// thread; task continuations run on the main thread. Records go to the EventSink (sink
// "messaging"): "subscribe" {topic}, "permission" {granted}, "token" {}, "message" {...}.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/ServiceTask.h"

namespace engine {

class EventSink;
class ServiceScheduler;

struct PushNotification {
    std::string title;
    std::string body;
    std::optional<std::string> androidChannelId;  // set when the message has Android settings
};

struct PushMessage {
    std::string from;                                        // sender; may be empty
    std::optional<PushNotification> notification;
    std::string link;                                        // may be empty
    std::vector<std::pair<std::string, std::string>> data;  // in the order sent
};

class Messaging {
public:
    using MessageHandler = std::function<void(const PushMessage&)>;
    using TokenHandler = std::function<void(const std::string& token)>;

    // Not retained: both outlive this. `token` is this device's registration token.
    Messaging(ServiceScheduler& scheduler, EventSink& sink, std::string token);
    ~Messaging();

    // Return an id for the matching Remove. The first token handler receives the registration
    // token 0.5 s later, unless token registration at initialisation was switched off before.
    int AddMessageHandler(MessageHandler handler);
    void RemoveMessageHandler(int id);
    int AddTokenHandler(TokenHandler handler);
    void RemoveTokenHandler(int id);

    // Topic names are 1 to 900 of [a-zA-Z0-9-_.~%]; others fault with "InvalidTopicName".
    void SubscribeAsync(const std::string& topic, TaskCallback done);
    void RequestPermissionAsync(TaskCallback done);
    void SetTokenRegistrationOnInitEnabled(bool on);
    bool TokenRegistrationOnInitEnabled() const;

    // Host / tests: a message from the server, handed to the message handlers at the next Advance.
    void InjectMessage(const PushMessage& message);
    const std::string& RegistrationToken() const { return token_; }
    std::vector<std::string> Topics() const;

private:
    struct Shared;
    ServiceScheduler& scheduler_;
    EventSink& sink_;
    std::string token_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace engine
