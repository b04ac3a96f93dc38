// One language's messages, read from a gettext .po file: msgid -> msgstr, plural forms by the
// file's own Plural-Forms rule. Untranslated (empty) and fuzzy entries are left out, so their
// English shows.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace locale {

class Catalogue {
public:
    // False with `error` ("line 12: ...") when the text is not a .po file this game can use.
    bool Parse(std::string_view po, std::string& error);

    // The translation of `msgid`, or `msgid` itself when there is none.
    const std::string& Find(const std::string& msgid) const;
    // The form for `n` of a message with a plural ("{0} coin" / "{0} coins").
    const std::string& FindPlural(const std::string& singular, const std::string& plural, long n) const;
    bool Has(const std::string& msgid) const { return messages_.count(msgid) != 0; }
    size_t Size() const { return messages_.size(); }

    // Index of the plural form for `n` under this catalogue's rule (English's when it has none).
    int PluralIndex(long n) const;

private:
    enum class Rule { OneOther, OneOrZero, Single };  // n != 1, n > 1, always 0
    Rule rule_ = Rule::OneOther;
    std::unordered_map<std::string, std::vector<std::string>> messages_;  // plural forms in order
};

// Replaces {0}, {1}, ... in `pattern` with `args`; other braces stay as they are.
std::string Format(std::string_view pattern, const std::vector<std::string>& args);

}  // namespace locale
