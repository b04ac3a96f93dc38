/*
 * Gives the three bridge calls empty bodies, so they return at once.
 */
#include "platform/host/UiBridge.h"

#include "platform/render/RenderDevice.h"

namespace engine {

void UiBridge::UpdateLayout(Vec2) {}

void UiBridge::ProcessEvents() {}

void UiBridge::Draw(RenderDevice&) {}

}  // namespace engine
