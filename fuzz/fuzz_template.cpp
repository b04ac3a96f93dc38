// Templates and data assets: any file gives objects and errors naming file and member, never a
// crash. The input may nest the game's own templates and name its components.
#include "FuzzSupport.h"
#include "platform/core/Assets.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/storage/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::Assets::SetRoots({fuzz::Scratch().string(), LOOPROOM_RESOURCES_DIR, LOOPROOM_GENERATED_DIR});
        engine::Prefs::Open(":memory:");
        return true;
    }();
    (void)ready;
    fuzz::WriteInput("Fuzz/Input.json", fuzz::Text(data, size));
    engine::Assets::ClearCache();
    engine::Templates::Instantiate("Fuzz/Input");
    std::string error;
    engine::Assets::Load<engine::DataAsset>("Fuzz/Input", &error);
    engine::Scene::Current().Clear();
    engine::Assets::ClearCache();
    return 0;
}
