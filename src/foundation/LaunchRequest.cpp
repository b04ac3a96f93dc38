/*
 * Looks up the run's request on each call, with one shared empty fallback.
 */
#include "foundation/LaunchRequest.h"

#include "platform/runtime/Host.h"

const LaunchRequest& LaunchRequest::Current() {
    static const LaunchRequest none;
    const LaunchRequest* request = engine::Launch::Get<LaunchRequest>();
    return request ? *request : none;
}
