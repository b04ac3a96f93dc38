/*
 * Turns the text of a .po file into a table from msgid to its translated forms, and looks texts up
 * in it. Parse gathers one entry at a time and stores it once a following entry or the end of the
 * text shows it is complete; the entry with an empty msgid sets the plural rule instead. Lookups
 * fall back to the source text they are given, so an empty table still yields readable text.
 * Format works on its own and fills the numbered places of a text already looked up.
 */
#include "locale/Catalogue.h"

#include <algorithm>
#include <cctype>

namespace locale {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A quoted C string of a .po line; false when it is not one.
bool Unquote(std::string_view s, std::string& out) {
    // Appends to `out` without clearing it, which is how continuation lines join the string before
    // them.
    s = Trim(s);
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    s = s.substr(1, s.size() - 2);
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return false;
        if (c != '\\') { out.push_back(c); continue; }
        // Reached when the closing quote was itself escaped, as in "abc\": the text between the
        // outer quotes then ends in a lone backslash.
        if (++i == s.size()) return false;
        switch (s[i]) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            default: return false;
        }
    }
    return true;
}

std::string RemoveSpaces(std::string_view s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

}  // namespace

bool Catalogue::Parse(std::string_view po, std::string& error) {
    messages_.clear();
    rule_ = Rule::OneOther;
    struct Entry {
        std::string msgid, plural;
        std::vector<std::string> forms;
        bool fuzzy = false, any = false;
    } e;
    // Where a continuation line is appended. It points into `e`, so it is set anew after each
    // reset of `e` and each growth of `forms`.
    std::string* target = nullptr;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        messages_.clear();
        return false;
    };
    auto finish = [&]() -> bool {
        if (!e.any) return true;
        if (e.msgid.empty()) {
            // The header: only the plural rule matters here.
            std::string header = e.forms.empty() ? "" : e.forms[0];
            size_t at = header.find("Plural-Forms:");
            if (at != std::string::npos) {
                // 13 is the length of "Plural-Forms:". Without a newline after it the count is
                // huge, and substr stops at the end of the header.
                std::string rule = RemoveSpaces(header.substr(at + 13, header.find('\n', at) - at - 13));
                // Compared with spaces removed, so "nplurals=2; plural=(n != 1);" matches the
                // first form.
                if (rule.rfind("nplurals=2;plural=(n!=1);", 0) == 0 || rule.rfind("nplurals=2;plural=n!=1;", 0) == 0) rule_ = Rule::OneOther;
                else if (rule.rfind("nplurals=2;plural=(n>1);", 0) == 0 || rule.rfind("nplurals=2;plural=n>1;", 0) == 0) rule_ = Rule::OneOrZero;
                else if (rule.rfind("nplurals=1;plural=0;", 0) == 0) rule_ = Rule::Single;
                else return fail("unknown plural rule " + rule);
            }
        } else if (!e.fuzzy && !e.forms.empty() &&
                   std::all_of(e.forms.begin(), e.forms.end(), [](const std::string& f) { return !f.empty(); })) {
            // Each stored list has at least one form, which Find and FindPlural rely on. A
            // repeated msgid replaces the earlier one.
            messages_[e.msgid] = e.forms;
        }
        e = Entry{};
        target = nullptr;
        return true;
    };
    size_t pos = 0;
    // An empty text passes once as a blank line, then `pos` is past the end.
    while (pos <= po.size()) {
        size_t end = po.find('\n', pos);
        if (end == std::string_view::npos) end = po.size();
        std::string_view line = Trim(po.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string_view::npos) {
                // The flag stands above its own msgid, so the entry before it must be closed first
                // or it would be taken for the fuzzy one.
                if (!finish()) return false;
                e.fuzzy = true;
            }
            continue;
        }
        // The character after the word is checked so that "msgid" does not match "msgid_plural",
        // nor "msgstr" match "msgstr[0]".
        auto keyword = [&](std::string_view word) {
            return line.rfind(word, 0) == 0 && line.size() > word.size() &&
                   (line[word.size()] == ' ' || line[word.size()] == '"');
        };
        std::string value;
        if (keyword("msgctxt")) return fail("message contexts are not used by this game");
        if (keyword("msgid")) {
            if (e.any && !e.forms.empty() && !finish()) return false;
            if (e.any && e.forms.empty()) return fail("msgid without msgstr before it");
            // Closing the previous entry cleared its flag, so one still set here belongs to this
            // msgid and must outlive the reset.
            bool fuzzy = e.fuzzy;
            e = Entry{};
            e.fuzzy = fuzzy;
            e.any = true;
            target = &e.msgid;
            if (!Unquote(line.substr(5), *target)) return fail("bad string");
        } else if (keyword("msgid_plural")) {
            if (!e.any) return fail("msgid_plural without msgid");
            target = &e.plural;
            if (!Unquote(line.substr(12), *target)) return fail("bad string");
        } else if (line.rfind("msgstr[", 0) == 0) {
            size_t close = line.find(']');
            if (!e.any || close == std::string_view::npos) return fail("bad msgstr[]");
            int index = std::atoi(std::string(line.substr(7, close - 7)).c_str());
            // Forms must come as 0, 1, 2 and so on, which makes the position in `forms` the plural
            // index.
            if (index != static_cast<int>(e.forms.size())) return fail("plural forms out of order");
            e.forms.emplace_back();
            target = &e.forms.back();
            if (!Unquote(line.substr(close + 1), *target)) return fail("bad string");
        } else if (keyword("msgstr")) {
            if (!e.any || !e.forms.empty()) return fail("msgstr without msgid");
            e.forms.emplace_back();
            target = &e.forms.back();
            if (!Unquote(line.substr(6), *target)) return fail("bad string");
        } else if (line[0] == '"') {
            if (!target || !Unquote(line, *target)) return fail("bad continuation string");
        } else {
            return fail("unexpected text");
        }
    }
    // The last entry has no msgid after it to close it.
    return finish();
}

// For n = 0, OneOther gives 1 while OneOrZero and Single give 0.
int Catalogue::PluralIndex(long n) const {
    switch (rule_) {
        case Rule::Single: return 0;
        case Rule::OneOrZero: return n > 1 ? 1 : 0;
        case Rule::OneOther: break;
    }
    return n != 1 ? 1 : 0;
}

const std::string& Catalogue::Find(const std::string& msgid) const {
    auto it = messages_.find(msgid);
    // Without a translation this refers to the caller's own string, which must outlive the result.
    return it == messages_.end() ? msgid : it->second[0];
}

const std::string& Catalogue::FindPlural(const std::string& singular, const std::string& plural, long n) const {
    auto it = messages_.find(singular);
    if (it == messages_.end()) return n != 1 ? plural : singular;
    size_t index = static_cast<size_t>(PluralIndex(n));
    // A message may hold fewer forms than the rule asks for, such as one with a plain msgstr; the
    // last form then serves.
    return it->second[std::min(index, it->second.size() - 1)];
}

std::string Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // One digit only, so "{10}" is copied as it is, as is a number with no argument. Inserted
        // text is not scanned again.
        if (pattern[i] == '{' && i + 2 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i + 1])) &&
            pattern[i + 2] == '}') {
            size_t index = static_cast<size_t>(pattern[i + 1] - '0');
            if (index < args.size()) {
                out += args[index];
                i += 2;
                continue;
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

}  // namespace locale
