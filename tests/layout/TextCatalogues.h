// The languages the text-fit check lays every text out in. A catalogue turns a text as the
// templates and the code write it (English) into the text a player of that language reads;
// a language joins the check by adding its catalogue to the list.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace text_fit {

struct Catalogue {
    std::string language;  // as in a locale name: "en", "pt_BR"
    std::function<std::string(const std::string&)> translate;
};

inline std::vector<Catalogue> Catalogues() {
    return {{"en", [](const std::string& s) { return s; }}};
}

}  // namespace text_fit
