/*
 * Serves events without arguments: each call goes to the single EventTable<> instance, which does
 * the locking and keeps the handlers.
 */
#include "foundation/EventDispacher.h"

void EventDispacher::AddListener(const std::string& eventType, const Callback& handler) {
    EventTable<>::Instance().Add(eventType, handler);
}

void EventDispacher::RemoveListener(const std::string& eventType, const Callback& handler) {
    EventTable<>::Instance().Remove(eventType, handler);
}

void EventDispacher::Dispatch(const std::string& eventType) { EventTable<>::Instance().Dispatch(eventType); }
