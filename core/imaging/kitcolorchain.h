#pragma once
// Per-pixel colour corrections (brightness, contrast, hue, saturation, levels) gathered into one pass
// over a picture. Each stage rounds exactly as its Kit function does on its own, so a chain gives the
// same pixels as the functions applied one after the other on an opaque picture; tables next to each
// other or to a matrix are folded into it. The pass runs in bands of rows on the thread pool.

#include "imaging.h"

#include <array>
#include <vector>

class KitColorChain
{
public:
    using Lut = std::array<uchar, 256>;
    // Red, green and blue value counts.
    using Histograms = std::array<std::array<qint64, 256>, 3>;

    // Each adds its stage or returns InvalidParameter (nothing added); a change that leaves every pixel
    // as it is adds nothing where the Kit function skips the pass too.
    int AddBrightness(int change);
    int AddContrast(int change);
    int AddHue(int degrees);
    int AddSaturation(int change);
    // Stretches each channel between the values that leave 0.5 % of the counted pixels outside.
    void AddLevels(const Histograms& histograms);

    bool IsEmpty() const { return m_stages.empty(); }
    void Clear() { m_stages.clear(); }

    // Runs the stages on every pixel; with histograms, also counts the resulting values. A shared
    // opaque picture is read once and written into a new one instead of being copied first. An empty
    // chain only counts (the bitmap is left untouched). Transparency is kept.
    int Run(KitBitmap* bitmap, Histograms* histograms = nullptr) const;

private:
    // A table per channel, or a colour matrix whose output then goes through the tables. A table
    // before a matrix is folded into the matrix's own tables; both folds give the same bytes.
    struct Stage
    {
        bool matrix = false;
        bool tablesAfter = false;  // a matrix followed by luts
        std::array<Lut, 3> luts{}; // red, green, blue
        std::array<std::array<int, 256>, 9>
            table{}; // entry k (row k / 3, column k % 3) times value, fixed point
    };
    void AddLuts(const Lut& red, const Lut& green, const Lut& blue);
    void AddMatrix(const double m[3][3]);
    void RunRow(const QRgb* source, QRgb* target, int width) const;

    std::vector<Stage> m_stages;
};
