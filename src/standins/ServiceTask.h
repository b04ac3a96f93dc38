// How an asynchronous service call ended, as SDK tasks report it.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class TaskStatus { Completed, Faulted, Cancelled };

struct ServiceError {
    std::string code;     // error-code name, e.g. "InvalidTopicName", "Throttled"
    std::string message;
};

struct TaskResult {
    TaskStatus status = TaskStatus::Completed;
    std::vector<ServiceError> errors;  // when Faulted

    bool IsCompleted() const { return status == TaskStatus::Completed; }
    bool IsFaulted() const { return status == TaskStatus::Faulted; }
    bool IsCanceled() const { return status == TaskStatus::Cancelled; }
    static TaskResult Done() { return {}; }
    static TaskResult Fault(std::string code, std::string message) {
        return {TaskStatus::Faulted, {{std::move(code), std::move(message)}}};
    }
};

// Continuations run on the main thread (ServiceScheduler::PostToMain).
using TaskCallback = std::function<void(const TaskResult&)>;

}  // namespace engine
