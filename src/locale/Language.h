// The player's language: which catalogue every text is shown through, chosen from the system's
// languages until the player picks one in the settings (stored under LanguageKey).
#pragma once
#include <string>
#include <vector>

#include "locale/Catalogue.h"

namespace locale {

struct LanguageInfo {
    const char* code;        // catalogue file name under resources/Locale, and the stored choice
    const char* tag;         // BCP 47, for the page's lang attribute
    const char* nativeName;  // how the settings panel names it, in its own language
};

// Every shipped language, English first.
const std::vector<LanguageInfo>& Languages();

class Language {
public:
    static constexpr const char* LanguageKey = "LanguageKey";

    // The shipped language for a system name ("pt_BR.UTF-8", "de-AT", "zh-Hans-CN"); empty for
    // none (C, POSIX, or a language not shipped).
    static std::string Match(const std::string& systemName);
    // The stored choice, else the first of the system's languages that is shipped, else English.
    static std::string Preferred();

    // Shows every text in `code` (English when it is not shipped or its catalogue cannot be read,
    // with an error line) and picks the fonts its script needs. `store`: the player's own choice.
    static void Use(const std::string& code, bool store);
    // Only the fonts `code` needs (Use does this too); cheap when they are already in use.
    static void UseFaces(const std::string& code);
    // Use(Preferred()), once at start-up.
    static void UseStartLanguage();
    static const std::string& Current();
    static const Catalogue& Active();

    // The catalogue of `code` as shipped (English: empty); false with `error` when it cannot be read.
    static bool Load(const std::string& code, Catalogue& out, std::string& error);
};

// The active language's text for `msgid` / for `n` of a plural message; {0} in the result is for
// Format. N_ only marks a string for the catalogue: it is translated where it is drawn.
const std::string& Tr(const std::string& msgid);
const std::string& TrN(const std::string& singular, const std::string& plural, long n);
#define N_(text) text

}  // namespace locale
