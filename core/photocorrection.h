#pragma once
// The colour-correction work on one photo, without a window: the full-size picture, the original and
// the current preview, and the recorded steps. Every step is kept (only the preview images of the
// newest ones are), so saving replays exactly the steps the preview shows, on a copy of the full-size
// picture.

#include "imaging/imaging.h"

#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct CorrectionStep
{
    enum Kind
    {
        RotateLeft = 0,
        RotateRight = 1,
        Auto = 2,
        NoiseRemoval = 3,
        BrightnessContrast = 4,
        HueSaturation = 5,
        Crop = 6
    };
    int kind = Auto;
    QRect crop;        // Crop: full-size pixels
    QRect previewCrop; // Crop: preview pixels of the picture the step cropped
    float value1 = 0;
    float value2 = 0;
};

class CPhotoCorrection
{
public:
    static constexpr int kPreviewWidth = 600;
    static constexpr int kPreviewHeight = 450;
    // Preview images kept for the newest steps; older ones are replayed when undo reaches them.
    static constexpr int kKeptImages = 10;

    // The noise-removal window for slider position p1 on a picture of width x height.
    static int NoiseWindow(int p1, int width, int height);
    // One step's operation on a bitmap (kinds 0 to 5 with their slider values; Crop takes step.crop when
    // fullSize, else step.previewCrop).
    static int ApplyStep(KitBitmap* bitmap, const CorrectionStep& step, bool fullSize);

    // Loads the photo at 24 bits (32 with transparency) and makes its preview. The layer's result.
    int Load(const QString& path);
    void Clear();

    const KitBitmap& FullImage() const { return m_full; }
    const KitBitmap& OriginalPreview() const { return m_original; }
    const KitBitmap& CurrentPreview() const { return m_current; }
    const KitFileInfo& SourceInfo() const { return m_info; }
    // The picture after the newest step (the original preview without steps).
    KitBitmap NewestImage() const;
    const std::vector<CorrectionStep>& Steps() const { return m_steps; }
    int StepCount() const { return int(m_steps.size()); }
    // The full-size picture's width and height after every step.
    QSize FullSizeAfterSteps() const;

    // The live preview of a kind with slider positions (kinds 3 to 5; others show the newest image).
    void Preview(int kind, int p1, int p2);
    void DiscardPreview();
    // Pushes a step of kinds 2 to 5 with its slider positions; false when the operation failed.
    bool Apply(int kind, int p1, int p2);
    // Crops the newest image to rect (its pixels, right and bottom exclusive); false when nothing is left.
    bool ApplyCrop(const QRect& rect);
    bool Rotate(bool right);
    bool Undo();
    void Reset();
    // Pushes each of the steps but crops, with its recorded values; the number pushed.
    int Reapply(const std::vector<CorrectionStep>& steps);

    // Every step replayed on a copy of the full-size picture; progress(i) before step i.
    int Render(KitBitmap* out, const std::function<void(int)>& progress = {}) const;

private:
    bool Push(CorrectionStep step, KitBitmap image);

    KitBitmap m_full;
    KitBitmap m_original;
    KitBitmap m_current;
    KitFileInfo m_info;
    std::vector<CorrectionStep> m_steps;
    std::vector<std::optional<KitBitmap>> m_images; // parallel to m_steps
};
