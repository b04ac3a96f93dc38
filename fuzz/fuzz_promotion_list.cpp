// The promotion list of remote configuration ("ad_inhouse": id-videoUrl-gameUrl-gameName records
// separated by ';'): any text is listed, stored and read back, or refused with a log line.
#include "FuzzSupport.h"
#include "platform/core/Scene.h"
#include "platform/storage/Prefs.h"
#include "services/CrossAdsManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] { return engine::Prefs::Open(":memory:"); }();
    (void)ready;
    engine::Prefs::Get().DeleteAll();
    engine::GameObject* holder = engine::Scene::Current().CreateObject("CrossAds");
    auto* manager = holder->AddComponent<TORVALE::CrossAdsManager>();
    manager->InitCrossAds(std::string(fuzz::Text(data, size)));
    manager->Update();  // the list is read on the main-thread queue
    for (int i = 0; i < manager->CrossAdsTotal(); ++i) manager->LoadCrossAdsInfo(i);
    engine::Scene::Current().Clear();
    return 0;
}
