#pragma once
// Photo printing without its dialog: one picture per page, placed in the area inside the margins and
// offsets, with an optional caption line at the foot of the page. The dialog and the tests both draw
// through it.

#include "printitem.h"

#include <QList>
#include <QRect>
#include <QStringList>
#include <functional>

class CPrintCtrl;
class CProjectStore;

struct PhotoPrintSettings
{
    enum Enlarge
    {
        FitKeepAspect = 0, // "縦横比を合わせて拡大"
        FillPaper = 1,     // "用紙一杯に拡大"
        NoEnlarge = 2      // "拡大なし"
    };
    int paperCode = 9;
    int orientation = 0; // 0 portrait, 1 landscape
    int enlarge = FitKeepAspect;
    bool noMargin = false;
    double marginTop = 25, marginBottom = 25, marginLeft = 20, marginRight = 20; // mm
    int position = 7;                     // alignment code for NoEnlarge
    double offsetLeft = 0, offsetTop = 0; // mm
    unsigned caption = 0;                 // PrintCaption bits
};

class CPhotoPrintJob
{
public:
    // Whole twips for a caption: at least this far from the page's left and bottom edges.
    static constexpr int kCaptionMinLeft = 283;
    static constexpr int kCaptionMinBottom = 452;

    CPhotoPrintJob(CPrintCtrl& ctrl, const CProjectStore& store) : m_ctrl(ctrl), m_store(store) {}

    // The alignment code the settings draw the picture with.
    static int AlignCode(const PhotoPrintSettings& settings);
    // Paper, orientation and margins into the control.
    void ApplyPage(const PhotoPrintSettings& settings);
    // The area the picture is placed in, from the control's page and margins and the offsets.
    QRect PictureArea(const PhotoPrintSettings& settings) const;
    // Where the caption line goes (its top-left corner), and how wide it may be.
    QRect CaptionBox(const PhotoPrintSettings& settings, const QString& caption) const;

    // Draws page 'page' (1-based) or every page (below 1), in preview or to the printer. 'progress' is
    // told each page done and stops the document when it answers false. Returns false when the document
    // was stopped or could not be written; pictures that cannot be read are drawn as placeholders and
    // listed in Failed().
    bool DrawPages(const QList<_PRINTITEM>& items, const PhotoPrintSettings& settings, int page, bool preview,
                   const std::function<bool(int done, int total)>& progress = {});
    QStringList Failed() const { return m_failed; }

private:
    void drawCaption(const PhotoPrintSettings& settings, const QString& caption);

    CPrintCtrl& m_ctrl;
    const CProjectStore& m_store;
    QStringList m_failed;
};
