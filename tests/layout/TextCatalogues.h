// The languages the text-fit check lays every text out in. A catalogue turns a text as the
// templates and the code write it (English) into the text a player of that language reads;
// a language joins the check by adding its catalogue to the list.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "locale/Language.h"

namespace text_fit {

struct Catalogue {
    std::string language;  // as in a locale name: "en", "pt_BR"
    std::function<std::string(const std::string&)> translate;
};

// Every shipped language, from its .po file, drawn in the fonts it is played with.
inline std::vector<Catalogue> Catalogues() {
    std::vector<Catalogue> out;
    for (const auto& l : locale::Languages()) {
        auto messages = std::make_shared<locale::Catalogue>();
        std::string error;
        if (!locale::Language::Load(l.code, *messages, error)) {
            ADD_FAILURE() << l.code << ": " << error;
            continue;
        }
        const std::string code = l.code;
        out.push_back({code, [messages, code](const std::string& s) {
                           locale::Language::UseFaces(code);
                           return messages->Find(s);
                       }});
    }
    return out;
}

}  // namespace text_fit
