// The message catalogue as the game reads it: .po files, plural rules, placeholders, and which
// shipped language a system's language name picks.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "locale/Catalogue.h"
#include "locale/Language.h"
#include "platform/device/Device.h"
#include "platform/storage/Prefs.h"

namespace fs = std::filesystem;
using locale::Catalogue;
using locale::Language;

namespace {

// Being a raw literal, it hands the parser a backslash followed by n rather than a line break, so
// Parse has to decode the escapes itself. The entry with the empty msgid is the header that
// carries the plural rule.
constexpr const char* kFrench = R"(# comment
msgid ""
msgstr ""
"Language: fr\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

#: somewhere.json
msgid "PLAY"
msgstr "JOUER"

msgid "Two\n"
"lines"
msgstr "Deux\n"
"lignes « ok »"

msgid "Say \"hi\""
msgstr "Dis « salut »"

#, fuzzy
msgid "Close"
msgstr "Fermer ?"

msgid "Untranslated"
msgstr ""

msgid "{0} loop"
msgid_plural "{0} loops"
msgstr[0] "{0} boucle"
msgstr[1] "{0} boucles"
)";

TEST(Catalogue, ReadsEntriesContinuationsEscapesAndSkipsFuzzyOrEmpty) {
    Catalogue c;
    std::string error;
    ASSERT_TRUE(c.Parse(kFrench, error)) << error;
    EXPECT_EQ(c.Find("PLAY"), "JOUER");
    EXPECT_EQ(c.Find("Two\nlines"), "Deux\nlignes « ok »");
    EXPECT_EQ(c.Find("Say \"hi\""), "Dis « salut »");
    // Find answers a missing entry with the msgid itself, so its result alone cannot tell a gap
    // from a translation that equals the English; Has can.
    EXPECT_FALSE(c.Has("Close"));  // fuzzy: the English shows
    EXPECT_EQ(c.Find("Close"), "Close");
    EXPECT_FALSE(c.Has("Untranslated"));
    EXPECT_EQ(c.Find("Not in it"), "Not in it");
}

TEST(Catalogue, PluralRulesPickTheirForm) {
    struct Case {
        const char* rule;
        long n;
        const char* want;
    } cases[] = {
        // French and Brazilian Portuguese: 0 and 1 are singular.
        {"nplurals=2; plural=(n > 1);", 0, "one"}, {"nplurals=2; plural=(n > 1);", 1, "one"},
        {"nplurals=2; plural=(n > 1);", 2, "many"},
        // English, Spanish, German: only 1 is.
        {"nplurals=2; plural=(n != 1);", 0, "many"}, {"nplurals=2; plural=(n != 1);", 1, "one"},
        {"nplurals=2; plural=(n != 1);", 5, "many"},
        // Japanese, Korean, Chinese: one form.
        {"nplurals=1; plural=0;", 1, "one"}, {"nplurals=1; plural=0;", 7, "one"},
    };
    for (const Case& k : cases) {
        // A one-form language gets msgstr[0] alone, so the entry agrees with the nplurals its
        // header declares.
        const bool single = std::string(k.rule).find("nplurals=1") != std::string::npos;
        // The doubled backslash puts a literal \n escape inside the quoted header line, and the
        // blank line after it separates the header from the coin entry.
        std::string po = std::string("msgid \"\"\nmsgstr \"Plural-Forms: ") + k.rule + "\\n\"\n\n" +
                         "msgid \"{0} coin\"\nmsgid_plural \"{0} coins\"\nmsgstr[0] \"one\"\n" +
                         (single ? "" : "msgstr[1] \"many\"\n");
        Catalogue c;
        std::string error;
        ASSERT_TRUE(c.Parse(po, error)) << k.rule << ": " << error;
        // The rule's value is the index of the msgstr: with (n > 1), n=0 gives 0 and so "one",
        // while n=2 gives 1 and so "many".
        EXPECT_EQ(c.FindPlural("{0} coin", "{0} coins", k.n), k.want) << k.rule << " n=" << k.n;
    }
    // Without a translation the English forms follow English's rule.
    Catalogue none;
    EXPECT_EQ(none.FindPlural("{0} coin", "{0} coins", 1), "{0} coin");
    EXPECT_EQ(none.FindPlural("{0} coin", "{0} coins", 2), "{0} coins");
    // FindPlural only picks the form and leaves {0} in place; the number goes in afterwards
    // through Format, as text.
    EXPECT_EQ(locale::Format(none.FindPlural("{0} coin", "{0} coins", 2), {"2"}), "2 coins");
}

TEST(Catalogue, RejectsWhatItCannotUseWithTheLine) {
    struct Case {
        const char* po;
        const char* where;
    } cases[] = {
        {"msgid \"a\"\nmsgstr \"b\n", "line 2"},                                        // unterminated
        {"msgid \"a\"\nmsgstr \"b\"\nbogus\n", "line 3"},                             // stray text
        {"msgid \"\"\nmsgstr \"Plural-Forms: nplurals=3; plural=(n%10==1);\\n\"\n", "plural"},
        {"msgctxt \"menu\"\nmsgid \"a\"\nmsgstr \"b\"\n", "line 1"},
        {"msgid \"a\"\nmsgstr[1] \"b\"\n", "line 2"},                                  // forms out of order
    };
    for (const Case& k : cases) {
        Catalogue c;
        std::string error;
        EXPECT_FALSE(c.Parse(k.po, error)) << k.po;
        EXPECT_NE(error.find(k.where), std::string::npos) << error;
        EXPECT_EQ(c.Size(), 0u);
    }
}

TEST(Catalogue, FormatFillsNumberedPlaceholdersOnly) {
    EXPECT_EQ(locale::Format("Saved \"{0}\" ({1} loops)", {"Mix", "4"}), "Saved \"Mix\" (4 loops)");
    EXPECT_EQ(locale::Format("「{0}」を削除しますか？", {"曲"}), "「曲」を削除しますか？");
    // The number in the braces selects the argument, not its position in the text, so a
    // translation may reorder them.
    EXPECT_EQ(locale::Format("{1} then {0}", {"a", "b"}), "b then a");
    // With one argument only {0} could be filled; an index past the end, a name and an unclosed
    // brace all stay as written.
    EXPECT_EQ(locale::Format("{2} {x} {", {"a"}), "{2} {x} {");  // nothing to put there: kept
}

TEST(Language, SystemNamesMatchTheShippedLanguages) {
    struct Case {
        const char* system;
        const char* want;
    } cases[] = {
        {"pt_BR.UTF-8", "pt_BR"}, {"pt-PT", "pt_BR"}, {"de_AT.UTF-8@euro", "de"}, {"de-CH", "de"},
        {"ja_JP.UTF-8", "ja"},    {"ko-KR", "ko"},    {"zh-Hans-CN", "zh_CN"},    {"zh_TW", "zh_CN"},
        {"fr_CA", "fr"},          {"es-419", "es"},   {"en_GB.UTF-8", "en"},      {"C", ""},
        {"POSIX", ""},            {"C.UTF-8", ""},    {"nl_NL.UTF-8", ""},        {"", ""},
    };
    // Encoding, modifier and separator style do not matter, and a region that is not shipped falls
    // back to its language, so pt-PT gives pt_BR. An empty result means no shipped language fits.
    for (const Case& k : cases) EXPECT_EQ(Language::Match(k.system), k.want) << k.system;
}

class LanguageChoice : public ::testing::Test {
protected:
    // Preferred reads both the stored choice and the environment, so each test starts with a fresh
    // store in its own folder and without the locale variables of the machine running it.
    void SetUp() override {
        const auto dir = fs::path(LOOPROOM_TEST_TMP) / "locale" /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        ASSERT_TRUE(engine::Prefs::Open((dir / "prefs.sqlite").string()));
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
    }
    // The current language and the environment outlive the fixture, so both are reset for the
    // tests that follow. The switch to English runs while Prefs is still open.
    void TearDown() override {
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
        Language::Use("en", false);
        engine::Prefs::Close();
    }
};

// Variables are added without clearing the earlier ones, so each step shows that the new one
// outranks those already set.
TEST_F(LanguageChoice, FollowsTheSystemUntilThePlayerChooses) {
    EXPECT_EQ(Language::Preferred(), "en");
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Language::Preferred(), "de");
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);  // messages win over the general locale
    EXPECT_EQ(Language::Preferred(), "ja");
    setenv("LANGUAGE", "nl:ko", 1);  // GNU's list: the first shipped one
    EXPECT_EQ(Language::Preferred(), "ko");
    setenv("LC_ALL", "C", 1);  // plain C turns the list off
    EXPECT_EQ(Language::Preferred(), "en");

    // LC_ALL is still C here, which on its own gives English, so pt_BR can only come from the
    // stored choice.
    Language::Use("pt_BR", true);
    EXPECT_EQ(engine::Prefs::Get().GetString(Language::LanguageKey), "pt_BR");
    EXPECT_EQ(Language::Preferred(), "pt_BR");
    EXPECT_EQ(locale::Tr("PLAY"), "JOGAR");
    // A stored name that is not shipped (an older build's) falls back to the system.
    engine::Prefs::Get().SetString(Language::LanguageKey, "tlh");
    // With LC_ALL gone the LANGUAGE list set earlier counts again: nl is not shipped, so ko is
    // picked.
    unsetenv("LC_ALL");
    EXPECT_EQ(Language::Preferred(), "ko");
}

TEST_F(LanguageChoice, EveryShippedCatalogueLoadsAndCountsInItsOwnWay) {
    // "Saved ... ({1} loop)" in each language for 1 and 2 loops: the rule of the file decides.
    const std::string one = "Saved \"{0}\" ({1} loop) to My mixes", many = "Saved \"{0}\" ({1} loops) to My mixes";
    for (const auto& lang : locale::Languages()) {
        Catalogue c;
        std::string error;
        ASSERT_TRUE(Language::Load(lang.code, c, error)) << lang.code << ": " << error;
        // English has to load like the others, but the checks on translated entries do not apply
        // to it.
        if (std::string(lang.code) == "en") continue;
        EXPECT_GT(c.Size(), 200u) << lang.code;
        // The name "M" holds no digit, so finding the number proves that the chosen form kept its
        // {1} placeholder.
        const std::string a = locale::Format(c.FindPlural(one, many, 1), {"M", "1"});
        const std::string b = locale::Format(c.FindPlural(one, many, 2), {"M", "2"});
        EXPECT_NE(a.find('1'), std::string::npos) << lang.code << ": " << a;
        EXPECT_NE(b.find('2'), std::string::npos) << lang.code << ": " << b;
    }
    // From here the lookups go through the language in use instead of a catalogue loaded by hand;
    // 1 takes the singular form and 3 the plural.
    Language::Use("fr", false);
    EXPECT_EQ(locale::Format(locale::TrN(one, many, 1), {"M", "1"}), "« M » (1 boucle) enregistré dans Mes mixes");
    EXPECT_EQ(locale::Format(locale::TrN(one, many, 3), {"M", "3"}), "« M » (3 boucles) enregistré dans Mes mixes");
    // Unknown codes show English, and say so in the log rather than failing.
    Language::Use("xx", false);
    // French was in use just before, so this shows that an unknown code switches to English
    // instead of keeping the previous language.
    EXPECT_EQ(Language::Current(), "en");
    EXPECT_EQ(locale::Tr("PLAY"), "PLAY");
}

}  // namespace
