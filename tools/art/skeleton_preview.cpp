// Poses a rig with the engine's own skeleton runtime and writes one SVG showing the frames side by
// side, so art can be checked with rsvg-convert without the game. Built with the tools (a copy
// built by hand stopped linking once the runtime used the engine's core):
//   build/tools/skeleton_preview resources/Skeletons/Dancer.json L1_B01 dance-drums out.svg 0 0.25 0.5 0.75
//   rsvg-convert out.svg -o out.png
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>

#include "platform/skeleton/AnimationState.h"

using namespace engine;

// Returns the markup between the end of the opening svg tag and the last closing one, so the
// caller can wrap it in an svg element of its own. The path is relative to the working directory,
// which must hold "resources/". viewBox is left as it was when the file is missing or has no such
// attribute.
static std::string ReadPart(const std::string& resPath, std::string& viewBox) {
    std::ifstream in("resources/" + resPath);
    if (!in) {
        std::cerr << "missing part " << resPath << "\n";
        return "";
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    std::smatch m;
    std::regex vb("viewBox=\"([^\"]+)\"");
    if (std::regex_search(s, m, vb)) viewBox = m[1];
    size_t open = s.find('>', s.find("<svg"));
    size_t close = s.rfind("</svg>");
    return s.substr(open + 1, close - open - 1);
}

static std::string Hex(Color c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                  int(c.b * 255 + 0.5f));
    return buf;
}

// Exit code 2 means too few arguments, 1 a rig, skin or animation that could not be found. The SVG
// is held in memory until the end, so these early returns leave the output file untouched.
int main(int argc, char** argv) {
    if (argc < 6) {
        std::cerr << "usage: skeleton_preview RIG.json SKIN ANIM OUT.svg T1 [T2 ...]\n";
        return 2;
    }
    std::string err;
    auto data = SkeletonData::LoadFile(argv[1], err);
    if (!data) {
        std::cerr << err << "\n";
        return 1;
    }
    Skeleton sk(data);
    // SKIN may be a comma-separated list; "-" as an entry skips SetSkin, so the skeleton keeps the
    // skin it already has.
    std::vector<std::string> skins;
    {
        std::stringstream list(argv[2]);
        for (std::string one; std::getline(list, one, ',');) skins.push_back(one);
    }
    AnimationState st(data);
    std::string animName = argv[3];
    const float scale = 100, cellW = 300, cellH = 340, groundY = 310;
    // Times start at argv[5]. Cells run through all times of one skin before the next skin: with 2
    // skins and 3 times there are 6 cells, and cell 4 shows time 1 of skin 1, both counted from 0.
    int times = argc - 5;
    int frames = times * int(skins.size());
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << cellW * frames << "\" height=\"" << cellH
        << "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#fff6e8\"/>\n";
    // Part path to its markup and viewBox. A missing part is stored as empty too, so its warning
    // is printed once.
    std::map<std::string, std::pair<std::string, std::string>> cache;
    std::vector<SkeletonDraw> draws;
    for (int f = 0; f < frames; ++f) {
        float t = std::stof(argv[5 + f % times]);
        const std::string& skin = skins[size_t(f / times)];
        if (skin != "-" && !sk.SetSkin(skin)) {
            std::cerr << "no skin " << skin << "\n";
            return 1;
        }
        if (animName != "-") {
            TrackEntry* e = st.SetAnimation(0, animName, true);
            if (!e) {
                std::cerr << "no animation " << animName << "\n";
                return 1;
            }
            // t is the position on the track itself, not a step on from the previous cell.
            e->SetTrackTime(t);
            st.Apply(sk);
        } else {
            sk.SetToSetupPose();
        }
        sk.UpdateWorldTransform();
        sk.CollectDraws(draws);
        float ox = cellW * f + cellW / 2;
        out << "<line x1=\"" << cellW * f << "\" y1=\"" << groundY << "\" x2=\"" << cellW * (f + 1) << "\" y2=\""
            << groundY << "\" stroke=\"#e0cdb0\"/>\n";
        out << "<text x=\"" << cellW * f + 6 << "\" y=\"16\" font-size=\"13\" font-family=\"sans-serif\">"
            << skin << " t=" << t << "</text>\n";
        // SVG paints later elements over earlier ones, so the order of draws is the stacking
        // order.
        for (const SkeletonDraw& d : draws) {
            std::string key(d.image);
            if (!cache.count(key)) {
                std::string vb;
                std::string body = ReadPart(key, vb);
                cache[key] = {body, vb};
            }
            auto& [body, vb] = cache[key];
            // image space (0..1, y down) → unit quad (y up) → world → screen (y down).
            Affine2 flip{1, 0, 0, -1, 0, 1};
            // One world unit is 100 pixels and the world origin sits on the ground line at
            // mid-cell: in cell 1, world (0, 2) lands at (450, 110).
            Affine2 screen{scale, 0, 0, -scale, ox, groundY};
            Affine2 m = screen * d.world * flip;
            out << "<g transform=\"matrix(" << m.a << " " << m.b << " " << m.c << " " << m.d << " " << m.tx
                << " " << m.ty << ")\" opacity=\"" << d.color.a << "\">";
            // The inner svg squeezes the part's viewBox into the unit square that the matrix
            // expects; the aspect ratio is ignored here because the matrix sets the final
            // proportions.
            out << "<svg width=\"1\" height=\"1\" viewBox=\"" << vb << "\" preserveAspectRatio=\"none\""
                << " overflow=\"visible\">" << body << "</svg></g>\n";
            (void)Hex;
        }
    }
    out << "</svg>\n";
    std::ofstream(argv[4]) << out.str();
    return 0;
}
