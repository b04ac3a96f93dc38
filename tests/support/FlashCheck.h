// The general flash threshold for photosensitive players, measured on drawn frames: no area of the
// screen may flash more than three times in any one second. A flash is a pair of opposing changes
// in relative luminance of 0.1 or more where the darker state is below 0.8; an area counts when
// what flashes together covers a quarter of a 10-degree field of view. That field is 341x256 on a
// 1024x768 screen viewed as a desktop is; here it is a third of the screen's width and height,
// which is smaller than 10 degrees of a phone held at 30 cm, so the check only errs on the strict side.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace flash_check {

// One frame, top row first, 0xAARRGGBB pixels.
struct Frame {
    int width = 0, height = 0;
    const std::vector<uint32_t>* argb = nullptr;
};

struct Result {
    int worstChanges = 0;     // most opposing changes in one second over a quarter field
    int worstFrame = -1;      // first frame of that second
    int worstX = 0, worstY = 0;  // the field's top-left, in pixels
    // More than three flashes: more than six opposing changes.
    bool Passes() const { return worstChanges <= 6; }
};

inline double Linear(uint32_t c8) {
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of square blocks of `block` pixels (each the mean of its pixels).
inline std::vector<double> BlockLuminance(const Frame& f, int block, int& cols, int& rows) {
    static const std::vector<double> lut = [] {
        std::vector<double> t(256);
        for (int i = 0; i < 256; ++i) t[i] = Linear(i);
        return t;
    }();
    cols = f.width / block;
    rows = f.height / block;
    std::vector<double> out(static_cast<size_t>(cols) * rows, 0.0);
    for (int y = 0; y < rows * block; ++y)
        for (int x = 0; x < cols * block; ++x) {
            const uint32_t p = (*f.argb)[static_cast<size_t>(y) * f.width + x];
            const double l = 0.2126 * lut[(p >> 16) & 255] + 0.7152 * lut[(p >> 8) & 255] + 0.0722 * lut[p & 255];
            out[static_cast<size_t>(y / block) * cols + x / block] += l;
        }
    for (double& v : out) v /= block * block;
    return out;
}

// The frames at which one block's luminance changes direction by 0.1 or more (the darker side
// below 0.8); a slow fade counts once, however many frames it takes.
inline std::vector<int> Changes(const std::vector<double>& l) {
    std::vector<int> at;
    int dir = 0;
    double lo = l.empty() ? 0 : l[0], hi = lo;  // extremes since the last change
    for (int t = 1; t < static_cast<int>(l.size()); ++t) {
        const double v = l[t];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (dir <= 0 && v - lo >= 0.1 && lo < 0.8) {
            at.push_back(t);
            dir = 1;
            lo = hi = v;
        } else if (dir >= 0 && hi - v >= 0.1 && v < 0.8) {
            at.push_back(t);
            dir = -1;
            lo = hi = v;
        }
    }
    return at;
}

// `frames` at `fps`, all of one size.
inline Result Measure(const std::vector<Frame>& frames, int fps = 60, int block = 6) {
    Result r;
    if (frames.size() < 2) return r;
    int cols = 0, rows = 0;
    std::vector<std::vector<double>> lum;
    for (const Frame& f : frames) lum.push_back(BlockLuminance(f, block, cols, rows));
    const int blocks = cols * rows, n = static_cast<int>(frames.size());
    // Opposing changes of each block in each second [t, t + fps).
    std::vector<std::vector<int>> perSecond(blocks);
    int most = 0;
    for (int b = 0; b < blocks; ++b) {
        std::vector<double> series(n);
        for (int t = 0; t < n; ++t) series[t] = lum[t][b];
        const std::vector<int> at = Changes(series);
        perSecond[b].assign(n, 0);
        for (int t = 0; t < n; ++t) {
            perSecond[b][t] = static_cast<int>(std::lower_bound(at.begin(), at.end(), t + fps) - std::lower_bound(at.begin(), at.end(), t));
            most = std::max(most, perSecond[b][t]);
        }
    }
    const int fieldCols = std::max(1, cols / 3), fieldRows = std::max(1, rows / 3);
    const int quarter = (fieldCols * fieldRows + 3) / 4;
    std::vector<int> sum(static_cast<size_t>(cols + 1) * (rows + 1));
    auto at = [&](int x, int y) -> int& { return sum[static_cast<size_t>(y) * (cols + 1) + x]; };
    for (int t = 0; t < n; ++t) {
        // From the most changes down: the first count that a quarter field reaches is this second's.
        for (int k = most; k > r.worstChanges; --k) {
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x)
                    at(x + 1, y + 1) = (perSecond[static_cast<size_t>(y) * cols + x][t] >= k) + at(x, y + 1) + at(x + 1, y) - at(x, y);
            bool reached = false;
            for (int y = 0; y + fieldRows <= rows && !reached; ++y)
                for (int x = 0; x + fieldCols <= cols && !reached; ++x) {
                    const int flashing = at(x + fieldCols, y + fieldRows) - at(x, y + fieldRows) - at(x + fieldCols, y) + at(x, y);
                    if (flashing >= quarter) {
                        reached = true;
                        r = {k, t, x * block, y * block};
                    }
                }
            if (reached) break;
        }
    }
    return r;
}

}  // namespace flash_check
