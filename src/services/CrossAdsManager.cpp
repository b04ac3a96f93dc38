/*
 * Turns the configured list of promoted games into cached videos and shows one of them in a single
 * movable panel. InitCrossAds queues the text, Update runs the queue, and ParseAndDownload fills
 * the list, clears old files and requests what is missing. Each download moves from waiting_ to
 * running_, is written to a ".part" file, probed, renamed and only then recorded in the
 * preferences. ShowCrossAds reads those stored records, not the parsed list, so videos cached in
 * an earlier run can be shown before any new list arrives. `input` carries the chosen game from
 * there to ShowStep and LoadLinkGame.
 */
#include "services/CrossAdsManager.h"

#include "locale/Language.h"

#include <algorithm>
#include <memory>

#include "foundation/SectionSettings.h"
#include "foundation/TaskUtil.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/net/WebClient.h"
#include "platform/video/VideoDecoder.h"
#include "platform/core/Assets.h"
#include "platform/core/Template.h"
#include "platform/core/Tween.h"
#include "platform/scene/Camera.h"
#include "standins/Services.h"

namespace TORVALE {

namespace {

// Empty parts are kept and there is always at least one: "a--b" gives "a", "", "b", and an empty
// text gives one empty part. Callers may therefore read element 0 unchecked, but must test the
// size before reading further.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool IsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

void CrossAdsManager::VisitFields(engine::FieldVisitor& v) {
    v.Runtime("input", input ? input->ToJson() : std::string());
    v.Runtime("records", static_cast<int>(listCrossAdsInfo.size()));
}

std::string CrossAdsManager::CacheFile(int id) { return engine::Device::DataPath() + "/cache" + std::to_string(id) + ".mp4"; }

int CrossAdsManager::CrossAdsTotal() const { return engine::Prefs::Get().GetInt(SectionSettings::CrossAdsTotalKey, 0); }

void CrossAdsManager::SetCrossAdsTotal(int total) { engine::Prefs::Get().SetInt(SectionSettings::CrossAdsTotalKey, total); }

// Builds the player and the panel once, and ends with the panel hidden. If a template or the panel
// component is missing it returns early and leaves the handles empty; ShowCrossAds and
// HideCrossAds check for that and do nothing.
void CrossAdsManager::Start() {
    auto* player = GetComponent<engine::VideoPlayer>();
    if (!player) player = gameObject()->AddComponent<engine::VideoPlayer>();
    videoPlayer = player;
    player->isLooping = true;
    player->audioOutputMode = engine::VideoPlayer::AudioOutputMode::AudioSource;
    player->targetTexture = {kViewTexture, LoadRenderTexture(kViewTexture)};

    engine::InstantiateResult canvasObj = engine::Templates::Instantiate("CrossAds/CrossAdsCanvas", transform());
    if (!canvasObj.root) return;
    if (auto* canvas = canvasObj.root->GetComponent<engine::Canvas>()) canvas->worldCamera = engine::Camera::main();
    engine::InstantiateResult panelObj = engine::Templates::Instantiate("CrossAds/CrossAds", canvasObj.root->transform());
    if (!panelObj.root) return;
    crossAdsPanel = panelObj.root->GetComponent<CrossAdsPanel>();
    engine::Log::Debug("Cross Ads panel is set up");
    CrossAdsPanel* panel = crossAdsPanel.Get();
    if (!panel) return;

    // The player draws into this texture and the panel's RawImage displays it, so both must refer
    // to the same one for the video to appear.
    if (auto* view = panel->gameObject()->GetComponentInChildren<engine::RawImage>(true))
        view->texture = player->targetTexture;
    textGameName = panel->textGameName;
    viewFrame = panel->viewFrame;
    objCrossAds = panel->objCrossAds;
    if (auto* frame = viewFrame.Get()) {
        viewFrameCanvasGroup = frame->GetComponent<engine::CanvasGroup>();
        if (auto* image = frame->GetComponent<engine::Image>()) image->SetNativeSize();
        frame->transform()->SetLocalScale({0, 0, 0});
    }
    if (auto* group = viewFrameCanvasGroup.Get()) group->alpha = 0;
    HideCrossAds();
}

void CrossAdsManager::Update() {
    ExecuteOnMainThread.RunAll();
    // Ids are collected first because VideoChecked erases from running_ and may start new
    // downloads that append to it, either of which would invalidate the iterators of the loop
    // above.
    std::vector<int> checked;
    for (Download& d : running_)
        if (d.probe && d.probe->Answered()) checked.push_back(d.info.id);
    for (int id : checked) {
        auto it = std::find_if(running_.begin(), running_.end(), [id](const Download& d) { return d.info.id == id; });
        if (it == running_.end()) continue;
        // This copy of the pointer keeps the probe alive while VideoChecked erases the entry that
        // held it.
        const std::shared_ptr<engine::VideoProbe> probe = it->probe;
        VideoChecked(id, probe->Playable(), probe->Error());
    }
}

void CrossAdsManager::InitCrossAds(const std::string& value) {
    engine::Log::Debug("Init Cross Ads");
    engine::Handle<CrossAdsManager> self(this);
    // The work is deferred to the queue that Update empties, so the list is not yet filled when
    // InitCrossAds returns. The handle, unlike a plain `this`, can be tested if the manager has
    // been destroyed by then.
    ExecuteOnMainThread.Enqueue([self, value] {
        if (auto* m = self.Get()) m->ParseAndDownload(value);
    });
}

void CrossAdsManager::ParseAndDownload(const std::string& value) {
    if (value.empty()) return;
    int records = 0;
    std::size_t start = 0;
    // The last record needs no ';' after it. In "1-a-b-c;2-d-e-f", 15 characters long, the first
    // pass ends at 7 and continues at 8; the second finds no separator, ends at 15 and sets start
    // to 16, which stops the loop.
    while (start <= value.size()) {
        if (records == kMaxRecords) {
            engine::Log::Warning("Cross Ads: the list holds more than {} records; the rest are ignored", kMaxRecords);
            break;
        }
        std::size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        const std::string record = value.substr(start, end - start);
        start = end + 1;
        ++records;
        std::vector<std::string> f = Split(record, '-');
        int id = 0;
        // A bad record stops the parse: what came before stays listed, but nothing is stored
        // or downloaded in this run.
        if (f.size() < 4 || !ParseWholeNumber(f[0], id) || f[1].size() > kMaxUrlBytes || f[2].size() > kMaxUrlBytes) {
            engine::Log::Error("Cross Ads: cannot read the record '" + CapText(record, 200) + "'");
            return;
        }
        if (f[3].size() > kMaxNameBytes)
            engine::Log::Warning("Cross Ads: the name of game {} is {} bytes long; cut to {}", id, f[3].size(),
                                 kMaxNameBytes);
        listCrossAdsInfo.emplace_back(id, f[1], f[2], CapText(f[3], kMaxNameBytes));
    }
    // The total is stored before any video has arrived, so a slot below it may still be empty or
    // hold an older game. Readers of the slots must cope with both.
    if (!listCrossAdsInfo.empty()) SetCrossAdsTotal(static_cast<int>(listCrossAdsInfo.size()));
    // Has to run after the new total is stored, since that total decides which stored slots still
    // protect their files, and before the downloads below write new pieces.
    RemoveUnusedCacheFiles();
    for (int i = 0; i < static_cast<int>(listCrossAdsInfo.size()); ++i) {
        const CrossAdsInfo& info = listCrossAdsInfo[i];
        std::optional<CrossAdsInfo> stored = LoadCrossAdsInfo(i);
        // A cached video stays until its replacement has arrived whole: a failing server must not
        // leave records that can show nothing.
        if (!stored || stored->id != info.id || !engine::Files::Exists(CacheFile(info.id))) DownloadVideo(info, i);
    }
}

// Keeps the files of the new list and those of the games still stored in the slots, which may be
// on show until they are replaced. Names are compared whole, so "cache3.mp4.part" never equals
// "cache3.mp4" and leftover pieces are deleted.
void CrossAdsManager::RemoveUnusedCacheFiles() {
    std::vector<std::string> keep;
    for (const CrossAdsInfo& info : listCrossAdsInfo) keep.push_back("cache" + std::to_string(info.id) + ".mp4");
    const int total = std::clamp(CrossAdsTotal(), 0, kMaxRecords);
    for (int i = 0; i < total; ++i)
        if (auto stored = LoadCrossAdsInfo(i)) keep.push_back("cache" + std::to_string(stored->id) + ".mp4");
    const std::string folder = engine::Device::DataPath();
    for (const std::string& name : engine::Files::List(folder)) {
        if (name.rfind("cache", 0) != 0 || name.find(".mp4") == std::string::npos) continue;
        if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
        engine::Log::Info("Cross Ads: removing " + name + ", which no promotion uses");
        engine::Files::Delete(folder + "/" + name);
    }
}

// Counts ".part" files too, because their names also contain ".mp4". A file whose size cannot be
// read adds nothing.
std::uint64_t CrossAdsManager::CacheBytes() const {
    std::uint64_t total = 0;
    const std::string folder = engine::Device::DataPath();
    for (const std::string& name : engine::Files::List(folder))
        if (name.rfind("cache", 0) == 0 && name.find(".mp4") != std::string::npos)
            total += engine::Files::Size(folder + "/" + name).value_or(0);
    return total;
}

void CrossAdsManager::DownloadVideo(const CrossAdsInfo& info, int index) {
    if (info.videoUrl.empty()) return;
    if (!engine::Services::Get()) return;
    for (const Download& d : running_)
        if (d.info.id == info.id) return;  // the same video twice in one list: one download
    for (const Download& d : waiting_)
        if (d.info.id == info.id) return;
    waiting_.push_back({info, index, 0});
    StartWaitingDownloads();
}

// Fills the free download slots in the order of the requests. It is called after each new request
// and whenever a download leaves running_, since nothing else would start the ones that wait.
void CrossAdsManager::StartWaitingDownloads() {
    auto* services = engine::Services::Get();
    while (services && !waiting_.empty() && static_cast<int>(running_.size()) < kMaxDownloads) {
        Download d = waiting_.front();
        waiting_.erase(waiting_.begin());
        // The video may take what the cache has left, less what running downloads hold; the file
        // it replaces counts as free.
        std::uint64_t used = CacheBytes() - engine::Files::Size(CacheFile(d.info.id)).value_or(0);
        for (const Download& r : running_) used += r.reserved;
        // The values are unsigned: without the comparison, a cache over its limit would wrap
        // around to an enormous amount of room.
        const std::uint64_t room = used < kMaxCacheBytes ? kMaxCacheBytes - used : 0;
        d.reserved = std::min<std::uint64_t>(kMaxVideoBytes, room);
        if (d.reserved < kMinVideoRoom) {
            if (!cacheFullLogged_)
                engine::Log::Warning("Cross Ads: the video cache is full ({} bytes); the other videos wait for a later run",
                                     used);
            cacheFullLogged_ = true;
            // The entry has already left waiting_, so it is dropped for this run and the loop
            // tries the next one, which may replace a larger file and so have enough room.
            continue;
        }
        engine::WebOptions options;
        // The reservation is also the size limit of the request, so a download cannot outgrow the
        // room counted for it.
        options.maxBytes = static_cast<std::size_t>(d.reserved);
        options.timeoutSeconds = 60;
        // Added before the request is made, because DownloadFinished looks the entry up by id and
        // ignores an answer that has none.
        running_.push_back(d);
        // The answer arrives on the main thread in a later frame; nothing happens if the manager is gone.
        engine::Handle<CrossAdsManager> self(this);
        const int id = d.info.id;
        services->Web().Get(d.info.videoUrl, [self, id](const engine::WebResult& r) {
            if (auto* m = self.Get()) m->DownloadFinished(id, r);
        }, options);
        engine::Log::Debug("Downloading..." + d.info.videoUrl);
    }
}

void CrossAdsManager::DownloadFinished(int id, const engine::WebResult& r) {
    auto it = std::find_if(running_.begin(), running_.end(), [id](const Download& d) { return d.info.id == id; });
    // An answer without an entry in running_ is ignored. Both failure paths below erase the entry
    // and start the next download, or its slot would stay occupied.
    if (it == running_.end()) return;
    // Only a whole 2xx body that plays as a video counts; anything else is fetched again next run.
    if (!r.Ok()) {
        engine::Log::Debug("Download Error: " + r.error);
        running_.erase(it);
        StartWaitingDownloads();
        return;
    }
    // Written under a temporary name so that an unfinished or unplayable file never replaces a
    // good cached video; VideoChecked renames it after the probe.
    const std::string part = CacheFile(id) + ".part";
    if (!engine::Files::WriteAll(part, std::string_view(reinterpret_cast<const char*>(r.body.data()), r.body.size()))) {
        engine::Log::Error("Cross Ads: cannot write " + part + "; the video is downloaded again in a later run");
        if (engine::Files::Exists(part)) engine::Files::Delete(part);
        running_.erase(it);
        StartWaitingDownloads();
        return;
    }
    // The download keeps its place (and its room in the cache) until the video is known to play,
    // checked off the main thread (Update takes the answer).
    it->probe = std::make_shared<engine::VideoProbe>(part);
}

// Ends a download whatever the result of the probe, freeing its slot and its reserved room.
void CrossAdsManager::VideoChecked(int id, bool playable, const std::string& why) {
    auto it = std::find_if(running_.begin(), running_.end(), [id](const Download& d) { return d.info.id == id; });
    if (it == running_.end()) return;
    // Copied because the erase on the next line destroys the entry, while its record and slot
    // index are needed below.
    const Download d = *it;
    running_.erase(it);
    const std::string file = CacheFile(id);
    const std::string part = file + ".part";
    if (!playable) {
        engine::Log::Warning("Cross Ads: " + CapText(d.info.videoUrl, 200) + " is not a playable video (" + why +
                             "); it is downloaded again in a later run");
    } else if (!engine::Files::Rename(part, file)) {
        engine::Log::Error("Cross Ads: cannot move " + part + " to " + file);
    } else {
        // Saved only after the rename has succeeded, so the slot does not name a game whose video
        // is not there yet.
        SaveCrossAdsInfo(d.info, d.index);
        engine::Log::Debug("Completed Download!");
    }
    // After a successful rename there is no piece left, so this cleans up after the two failures.
    // It comes before StartWaitingDownloads, which would otherwise count the piece as used cache
    // space.
    if (engine::Files::Exists(part)) engine::Files::Delete(part);
    StartWaitingDownloads();
}

std::optional<CrossAdsInfo> CrossAdsManager::LoadCrossAdsInfo(int index) const {
    const std::string text = engine::Prefs::Get().GetString(SectionSettings::CrossAdsInfoKey + std::to_string(index), "");
    if (text.empty()) return std::nullopt;
    auto info = CrossAdsInfo::FromJson(text);
    if (!info) {
        engine::Log::Error("Can't load Cross Ads Info");
        return info;
    }
    // Records stored by earlier versions were not bounded.
    info->gameName = CapText(info->gameName, kMaxNameBytes);
    return info;
}

// One preference key per list position, so saving to a slot overwrites the game that held it. The
// flush follows at once because the video file is already in place.
void CrossAdsManager::SaveCrossAdsInfo(const CrossAdsInfo& info, int index) {
    engine::Prefs& prefs = engine::Prefs::Get();
    prefs.SetString(SectionSettings::CrossAdsInfoKey + std::to_string(index), info.ToJson());
    prefs.Flush();
}

// Moves the panel into the container, resets it to invisible and picks a game at random among the
// stored ones whose video exists. With no such game the panel stays invisible and ShowStep is not
// scheduled.
void CrossAdsManager::ShowCrossAds(engine::RectTransform* containter, float delay) {
    if (!containter) return;
    containter->SetAsLastSibling();
    CrossAdsPanel* panel = crossAdsPanel.Get();
    engine::GameObject* frame = viewFrame.Get();
    if (!panel || !frame) return;

    panel->OnClickCross = Callback::Bind(this, &CrossAdsManager::LoadLinkGame);
    panel->transform()->SetParent(containter, false);
    panel->transform()->SetLocalPosition({0, 0, 0});
    panel->transform()->SetLocalEulerAngles({0, 0, 0});
    // Tweens left from an earlier show are stopped before the reset; otherwise they would go on
    // raising the scale and alpha that are set to 0 here. They are found by the ids that ShowStep
    // gives them as targets.
    engine::Tweens::Kill(frame->Id());
    if (auto* group = viewFrameCanvasGroup.Get()) engine::Tweens::Kill(group->Id());
    frame->transform()->SetLocalScale({0, 0, 0});
    if (auto* group = viewFrameCanvasGroup.Get()) group->alpha = 0;
    frame->transform()->SetLocalPosition({0, 0, 0});
    panel->gameObject()->SetActive(true);

    std::vector<CrossAdsInfo> candidates;
    // The stored count sizes the loop: no more records can exist than one list may hold.
    const int total = std::clamp(CrossAdsTotal(), 0, kMaxRecords);
    for (int i = 0; i < total; ++i) {
        auto info = LoadCrossAdsInfo(i);
        if (info && engine::Files::Exists(CacheFile(info->id))) candidates.push_back(*info);
    }
    if (candidates.empty()) return;

    input = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
    const std::string file = CacheFile(input->id);
    if (!engine::Files::Exists(file)) return;
    if (auto* player = videoPlayer.Get()) player->url = file;
    TaskUtil::Delay(this, Callback::Bind(this, &CrossAdsManager::ShowStep), delay);
}

// Runs after the delay, fading and scaling the frame from 0 to 1 over 0.35 s while the video
// starts. The tweens hold handles, not pointers, so they do nothing once their object is gone.
void CrossAdsManager::ShowStep() {
    if (auto* content = objCrossAds.Get()) {
        content->SetActive(true);
        content->transform()->SetLocalScale({1, 1, 1});
    }
    if (auto* frame = viewFrame.Get()) {
        frame->SetActive(true);
        engine::Transform* t = frame->transform();
        engine::Handle<engine::Transform> ht(t);
        auto scaleIn = engine::Tweens::To([ht] { return ht ? ht->localScale().x : 1.0f; },
                                          [ht](float s) { if (ht) ht->SetLocalScale({s, s, s}); }, 1.0f, 0.35f)
                           .SetTarget(frame->Id());
        // The panel's own curve is used only when it has keys; otherwise the tween keeps its
        // default easing.
        if (CrossAdsPanel* panel = crossAdsPanel.Get(); panel && !panel->curveIn.keys.empty()) scaleIn.SetEase(panel->curveIn);
    }
    if (auto* group = viewFrameCanvasGroup.Get()) {
        engine::Handle<engine::CanvasGroup> hg(group);
        engine::Tweens::To([hg] { return hg ? hg->alpha : 1.0f; }, [hg](float a) { if (hg) hg->alpha = a; }, 1.0f, 0.35f)
            .SetEase(engine::Ease::InQuad)
            .SetTarget(group->Id());
    }
    if (auto* player = videoPlayer.Get()) player->Play();
    if (auto* text = textGameName.Get()) text->text = input ? input->gameName : std::string();
}

void CrossAdsManager::LoadLinkGame() {
    if (engine::Device::GetReachability() == engine::NetworkReachability::NotReachable) {
        // The message takes the place of the game's name until the next ShowStep writes the name
        // again.
        if (auto* text = textGameName.Get()) text->text = N_("Connect Internet!");
        return;
    }
    if (!input) return;
    // The address comes from remote configuration: only web pages are opened.
    if (!IsWebAddress(input->gameUrl)) {
        engine::Log::Warning("Cross Ads: refusing to open '" + input->gameUrl + "' (not an http or https address)");
        return;
    }
    engine::Device::OpenURL(input->gameUrl);
}

// Switches off the panel, the frame and the content separately. ShowCrossAds turns only the panel
// back on; the other two wait for ShowStep, so nothing appears during the delay.
void CrossAdsManager::HideCrossAds() {
    CrossAdsPanel* panel = crossAdsPanel.Get();
    if (!panel) return;
    panel->gameObject()->SetActive(false);
    if (auto* frame = viewFrame.Get()) frame->SetActive(false);
    if (auto* content = objCrossAds.Get()) content->SetActive(false);
}

// Starts no download: it picks a random game from the list parsed in this run and makes it the
// current `input`, which LoadLinkGame also uses. With an empty list the previous choice is kept.
// An id of 0 counts as no game.
std::optional<CrossAdsInfo> CrossAdsManager::DownloadCrossAdsInfo() {
    if (!listCrossAdsInfo.empty())
        input = listCrossAdsInfo[engine::Random::Range(0, static_cast<int>(listCrossAdsInfo.size()))];
    if (!input || input->id == 0) return std::nullopt;
    return input;
}

LR_REGISTER_COMPONENT(CrossAdsManager, Behaviour, [](engine::OpBinder<CrossAdsManager>& o) {
    o("LoadLinkGame", &CrossAdsManager::LoadLinkGame);
    o("HideCrossAds", &CrossAdsManager::HideCrossAds);
});

}  // namespace TORVALE
