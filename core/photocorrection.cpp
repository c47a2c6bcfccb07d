/*
 * Edits a photo as a list of steps tried on a small preview and replayed on the full-size picture
 * when Render is called. Load fills m_full and the preview m_original; an accepted step goes
 * through Push, which records it with its preview picture and shows that as m_current. New steps,
 * live previews and undo start from NewestImage, the state after the last accepted step. m_steps
 * and m_images grow and shrink together, but older pictures are dropped and worked out again when
 * an undo needs them.
 */
#include "photocorrection.h"

#include "drawhelpers.h"
#include "imaging/kitcolorchain.h"
#include "numbers.h"

#include <QSize>

namespace {

// Sliders run from 0 to 20 and MapRange clamps values outside that. Over -800..800, 10 gives 0 and
// 15 gives -800 + 1200 = 400.
int MapSlider(int lo, int hi, float value)
{
    return MapRange(0, 20, lo, hi, int(value));
}

bool IsColourStep(int kind)
{
    return kind == CorrectionStep::BrightnessContrast || kind == CorrectionStep::HueSaturation;
}

// The stages of a brightness-and-contrast or hue-and-saturation step.
int AddColourStages(const CorrectionStep& step, KitColorChain* chain)
{
    if (step.kind == CorrectionStep::BrightnessContrast) {
        const int result = chain->AddBrightness(MapSlider(-800, 800, step.value1));
        return result < 1 ? result : chain->AddContrast(MapSlider(-800, 800, step.value2));
    }
    const int result = chain->AddHue(MapSlider(-180, 180, step.value1));
    return result < 1 ? result : chain->AddSaturation(MapSlider(-800, 800, step.value2));
}

} // namespace

int CPhotoCorrection::NoiseWindow(int p1, int width, int height)
{
    // The window depends on the longer side: p1 = 3 gives 5 below 1200, 6 from 1200, 8 from 1800
    // (8.5 cut) and 10 from 2400. One step can therefore use different windows on the preview and
    // the full-size picture.
    const int side = std::max(width, height);
    if (side >= 2400)
        return 2 * p1 + 4;
    if (side >= 1800)
        return int(1.5 * p1 + 4);
    if (side >= 1200)
        return p1 + 3;
    return p1 + 2;
}

int CPhotoCorrection::ApplyStep(KitBitmap* bitmap, const CorrectionStep& step, bool fullSize)
{
    switch (step.kind) {
    case CorrectionStep::RotateLeft:
        return KitRotateBitmap(bitmap, -9000, KitRotate::Resize, 0);
    case CorrectionStep::RotateRight:
        return KitRotateBitmap(bitmap, 9000, KitRotate::Resize, 0);
    case CorrectionStep::Auto:
        return KitAutoColorLevel(bitmap);
    case CorrectionStep::NoiseRemoval:
        return KitMedianFilter(bitmap, NoiseWindow(int(step.value1), bitmap->Width(), bitmap->Height()));
    case CorrectionStep::BrightnessContrast:
    case CorrectionStep::HueSaturation: {
        // Both stages in one pass, as the full-size replay runs them.
        KitColorChain chain;
        const int result = AddColourStages(step, &chain);
        return result < 1 ? result : chain.Run(bitmap);
    }
    case CorrectionStep::Crop: {
        // A crop carries a rectangle for each size, and the flag must match the bitmap passed in.
        const QRect rect = fullSize ? step.crop : step.previewCrop;
        return KitTrimBitmap(bitmap, KitRectToBitmap(*bitmap, rect));
    }
    default:
        return KitError::InvalidParameter;
    }
}

int CPhotoCorrection::Load(const QString& path)
{
    // Clearing first, and setting the members only at the end, leaves the object empty after a
    // failed load.
    Clear();
    KitFileInfo info;
    int result = KitGetFileInfo(path, &info);
    if (result < 1)
        return result;
    KitBitmap full;
    result = KitLoadFile(path, &full, info.flags & KitInfoFlag::Transparency ? 32 : 24);
    if (result < 1)
        return result;
    KitBitmap preview = full;
    int w = kPreviewWidth, h = kPreviewHeight;
    FitSize(full.Width(), full.Height(), w, h, false);
    // Fitting a very long, narrow picture can bring a side down to 0, hence the lower limit of 1.
    result = KitResizeBitmap(&preview, std::max(1, w), std::max(1, h), KitResize::Quality);
    if (result < 1)
        return result;
    m_info = info;
    m_full = std::move(full);
    m_original = preview;
    m_current = std::move(preview);
    return KitError::Success;
}

void CPhotoCorrection::Clear()
{
    m_full = KitBitmap();
    m_original = KitBitmap();
    m_current = KitBitmap();
    m_info = KitFileInfo();
    m_steps.clear();
    m_images.clear();
}

KitBitmap CPhotoCorrection::NewestImage() const
{
    if (m_images.empty())
        return m_original;
    if (m_images.back())
        return *m_images.back();
    // Older than the kept images: replayed from the newest kept one (or the original).
    size_t from = m_images.size();
    // m_images[i] is the picture after step i, so from a picture at from - 1 the replay begins
    // with step from; at 0 it begins with the original and runs all the steps.
    while (from > 0 && !m_images[from - 1])
        --from;
    KitBitmap image = from > 0 ? *m_images[from - 1] : m_original;
    for (size_t i = from; i < m_steps.size(); ++i)
        ApplyStep(&image, m_steps[i], false);
    return image;
}

QSize CPhotoCorrection::FullSizeAfterSteps() const
{
    // Follows only the width and height through the steps, without touching pixels. 3000 x 2000
    // becomes 2000 x 3000 after a quarter turn, and a crop then sets its own size.
    QSize size(m_full.Width(), m_full.Height());
    for (const CorrectionStep& step : m_steps) {
        if (step.kind == CorrectionStep::RotateLeft || step.kind == CorrectionStep::RotateRight)
            size.transpose();
        else if (step.kind == CorrectionStep::Crop)
            size = step.crop.size();
    }
    return size;
}

void CPhotoCorrection::Preview(int kind, int p1, int p2)
{
    // Starting from the last accepted step makes a moved slider replace the preview before it
    // instead of adding to it.
    m_current = NewestImage();
    // Relies on the order of the kind values, as the checks in Apply do. A kind outside the range
    // just shows the accepted state.
    if (kind < CorrectionStep::NoiseRemoval || kind > CorrectionStep::HueSaturation)
        return;
    CorrectionStep step;
    step.kind = kind;
    step.value1 = float(p1);
    step.value2 = float(p2);
    ApplyStep(&m_current, step, false);
}

void CPhotoCorrection::DiscardPreview()
{
    m_current = NewestImage();
}

bool CPhotoCorrection::Push(CorrectionStep step, KitBitmap image)
{
    m_steps.push_back(step);
    m_images.emplace_back(image);
    // Each push drops at most one picture but leaves its empty entry, so indexes still match
    // m_steps. If kKeptImages were 4, the sixth push would clear index 6 - 4 - 1 = 1 and leave 2
    // to 5.
    if (m_images.size() > size_t(kKeptImages))
        m_images[m_images.size() - size_t(kKeptImages) - 1].reset();
    m_current = std::move(image);
    return true;
}

bool CPhotoCorrection::Apply(int kind, int p1, int p2)
{
    if (kind < CorrectionStep::Auto || kind > CorrectionStep::HueSaturation || m_original.IsNull())
        return false;
    CorrectionStep step;
    step.kind = kind;
    if (kind >= CorrectionStep::NoiseRemoval)
        step.value1 = float(p1);
    if (kind >= CorrectionStep::BrightnessContrast)
        step.value2 = float(p2);
    KitBitmap image = NewestImage();
    // A failed step is not pushed, so the step list and m_current stay as they were.
    if (ApplyStep(&image, step, false) < 1)
        return false;
    return Push(step, std::move(image));
}

bool CPhotoCorrection::ApplyCrop(const QRect& rect)
{
    if (m_original.IsNull())
        return false;
    KitBitmap image = NewestImage();
    // A selection reaching past the edge is cut to the picture; one wholly outside is refused.
    const QRect part = rect.intersected(QRect(0, 0, image.Width(), image.Height()));
    if (part.width() < 1 || part.height() < 1)
        return false;
    // The full-size rectangle scales by the picture being cropped at both sizes, which also holds after
    // a quarter turn.
    const QSize fullSize = FullSizeAfterSteps();
    const double sx = double(fullSize.width()) / image.Width();
    const double sy = double(fullSize.height()) / image.Height();
    CorrectionStep step;
    step.kind = CorrectionStep::Crop;
    step.previewCrop = part;
    // Edges are scaled rather than sizes. QRect's right() is the last column inside, hence the +
    // 1: at a scale of 4, preview columns 10 to 19 give left 40 and right 80, so columns 40 to 79.
    const int left = int(part.left() * sx), top = int(part.top() * sy);
    const int right = std::min(fullSize.width(), int((part.right() + 1) * sx));
    const int bottom = std::min(fullSize.height(), int((part.bottom() + 1) * sy));
    // If both scaled edges fall on the same pixel, the max still leaves one pixel to crop to.
    step.crop = QRect(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
    if (ApplyStep(&image, step, false) < 1)
        return false;
    return Push(step, std::move(image));
}

bool CPhotoCorrection::Rotate(bool right)
{
    if (m_original.IsNull())
        return false;
    CorrectionStep step;
    step.kind = right ? CorrectionStep::RotateRight : CorrectionStep::RotateLeft;
    // From the newest step, never from a live preview nobody applied.
    KitBitmap image = NewestImage();
    if (ApplyStep(&image, step, false) < 1)
        return false;
    return Push(step, std::move(image));
}

bool CPhotoCorrection::Undo()
{
    if (m_steps.empty())
        return false;
    m_steps.pop_back();
    m_images.pop_back();
    m_current = NewestImage();
    return true;
}

void CPhotoCorrection::Reset()
{
    m_steps.clear();
    m_images.clear();
    // Unlike Clear, this keeps the loaded picture, so editing can go on from the original.
    m_current = m_original;
}

int CPhotoCorrection::Reapply(const std::vector<CorrectionStep>& steps)
{
    int pushed = 0;
    for (const CorrectionStep& step : steps) {
        // A crop's rectangles were worked out for the picture as it was then, so crops are not
        // carried over.
        if (step.kind == CorrectionStep::Crop)
            continue;
        KitBitmap image = NewestImage();
        if (ApplyStep(&image, step, false) < 1)
            continue;
        Push(step, std::move(image));
        ++pushed;
    }
    return pushed;
}

int CPhotoCorrection::Render(KitBitmap* out, const std::function<void(int)>& progress) const
{
    if (m_full.IsNull())
        return KitError::InvalidBitmap;
    KitBitmap image = m_full;
    // Colour steps that follow each other run as one pass over the picture (the first one reads the
    // full-size picture and writes the copy). A translucent picture runs a pass per step, as its preview
    // does, because each pass rounds its premultiplied pixels.
    const bool passPerStep = image.Image().hasAlphaChannel();
    KitColorChain pending;
    for (size_t i = 0; i < m_steps.size(); ++i) {
        // Told the index of the step about to run, starting at 0; there is no call for the end.
        if (progress)
            progress(int(i));
        const CorrectionStep& step = m_steps[i];
        int result = KitError::Success;
        if (IsColourStep(step.kind)) {
            // Only gathered here; in an opaque picture the pixels change when another kind of step
            // or the end of the list forces a pass.
            result = AddColourStages(step, &pending);
        } else if (step.kind == CorrectionStep::Auto) {
            // The levels come from the picture as the steps before left it: counted in their pass.
            KitColorChain::Histograms histograms;
            // This pass applies the gathered stages and counts the result. They are then cleared
            // so as not to run twice, and the levels become the first stage of the next pass.
            result = pending.Run(&image, &histograms);
            pending.Clear();
            pending.AddLevels(histograms);
        } else {
            // Turning, noise removal and cropping need finished pixels, so the gathered stages run
            // first to keep the order of the steps.
            result = pending.Run(&image);
            pending.Clear();
            if (result >= 1)
                result = ApplyStep(&image, step, true);
        }
        if (result >= 1 && passPerStep) {
            result = pending.Run(&image);
            pending.Clear();
        }
        if (result < 1)
            return result;
    }
    // Runs what the last steps left gathered; out is set only once this has succeeded.
    const int result = pending.Run(&image);
    if (result < 1)
        return result;
    *out = std::move(image);
    return KitError::Success;
}
