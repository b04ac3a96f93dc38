#include "locale/Language.h"

#include <algorithm>
#include <cctype>

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/render/TextRenderer.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Ui.h"

namespace locale {
namespace {

std::string g_current = "en";
Catalogue g_active;

const std::string& TranslateText(const std::string& text) { return g_active.Find(text); }

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

const std::vector<LanguageInfo>& Languages() {
    static const std::vector<LanguageInfo> list = {
        {"en", "en", "English"},           {"es", "es", "Español"},
        {"pt_BR", "pt-BR", "Português (Brasil)"}, {"fr", "fr", "Français"},
        {"de", "de", "Deutsch"},           {"ja", "ja", "日本語"},
        {"ko", "ko", "한국어"},            {"zh_CN", "zh-CN", "简体中文"},
    };
    return list;
}

std::string Language::Match(const std::string& systemName) {
    // "pt_BR.UTF-8@euro" -> language "pt"; region and script are all this game tells apart.
    std::string name = Lower(systemName.substr(0, systemName.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '-', '_');
    const std::string lang = name.substr(0, name.find('_'));
    if (lang.empty() || lang == "c" || lang == "posix") return "";
    // One Portuguese and one Chinese are shipped: the nearest for every region or script.
    if (lang == "pt") return "pt_BR";
    if (lang == "zh") return "zh_CN";
    for (const auto& l : Languages())
        if (lang == l.code) return l.code;
    return "";
}

std::string Language::Preferred() {
    std::string stored = engine::Prefs::Get().GetString(LanguageKey);
    if (!stored.empty()) {
        for (const auto& l : Languages())
            if (stored == l.code) return stored;
        engine::Log::Warning("Stored language {} is not shipped; following the system", stored);
    }
    for (const auto& name : engine::Device::PreferredLanguages()) {
        std::string code = Match(name);
        if (!code.empty()) return code;
    }
    return "en";
}

bool Language::Load(const std::string& code, Catalogue& out, std::string& error) {
    if (code == "en") return out.Parse("", error);
    const std::string path = engine::Device::ResourcesRoot() + "/Locale/" + code + ".po";
    auto text = engine::Files::ReadAll(path);
    if (!text) {
        error = path + " cannot be read";
        return false;
    }
    if (!out.Parse(*text, error)) {
        error = path + " " + error;
        return false;
    }
    return true;
}

void Language::Use(const std::string& code, bool store) {
    const LanguageInfo* info = &Languages().front();
    for (const auto& l : Languages())
        if (code == l.code) info = &l;
    Catalogue next;
    std::string error;
    if (!Load(info->code, next, error)) {
        engine::Log::Error("Language {}: {}; showing English", info->code, error);
        info = &Languages().front();
        next = Catalogue{};
    }
    g_active = std::move(next);
    g_current = info->code;
    engine::Text::SetTranslator(&TranslateText);
    UseFaces(g_current);
    if (store) engine::Prefs::Get().SetString(LanguageKey, g_current);
    engine::Device::SetDocumentLanguage(info->tag);
    engine::Log::Info("Language: {}", g_current);
}

void Language::UseFaces(const std::string& code) {
    // Japanese, Korean and Chinese each draw their Han characters in their own way: a face per
    // language, cut at build time down to the characters of its catalogue. The others need one
    // only for the names of those languages in the settings.
    const std::string face = code == "ja" || code == "ko" || code == "zh_CN" ? code : "names";
    const std::string dir = std::string(LOOPROOM_GENERATED_DIR) + "/Fonts/";
    // One weight for both: a second would double what a browser downloads for a few texts.
    engine::TextRenderer::SetFallbackFaces(dir + face + "-Bold.otf", dir + face + "-Bold.otf");
}

void Language::UseStartLanguage() { Use(Preferred(), false); }
const std::string& Language::Current() { return g_current; }
const Catalogue& Language::Active() { return g_active; }

const std::string& Tr(const std::string& msgid) { return g_active.Find(msgid); }
const std::string& TrN(const std::string& singular, const std::string& plural, long n) {
    return g_active.FindPlural(singular, plural, n);
}

}  // namespace locale
