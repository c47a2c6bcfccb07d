#pragma once
// What the photo-editing dialogs share: the window rectangle kept under their registry key and kept on
// the screen, Enter and Esc that end nothing, the close box that cancels, keys as commands, the zoom
// steps and the small icons of their buttons.

#include "settingkeys.h"
#include "wintypes.h"

#include "modaldialog.h"
#include <QIcon>
#include <QKeySequence>
#include <functional>

class QAbstractButton;
class QToolButton;

class CPhotoEditDlg : public CModalDialog
{
    Q_OBJECT
public:
    // DoModal results.
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kMinZoomStep = -5;
    static constexpr int kMaxZoomStep = 5;

    CPhotoEditDlg(const QString& registryKey, QSize minimumSize, QWidget* parent);

    // DoModal gives kCancel at once when OnInitDialog finds nothing to show.

    static int ZoomPercent(int step);
    // The zoom step a fitted percentage counts as.
    static int ZoomStepForPercent(int percent);
    // Where a window stored at `stored` opens: at least its minimum size, no larger than the screen, and
    // with its top-left corner on the screen at least 64 pixels from the right and bottom edges.
    static QRect PlacedWindowRect(const QRect& stored, QSize minimum, const QRect& screen);
    // The percentage that fits a picture into a client area (never 0).
    static int FitPercent(QSize picture, QSize client);

    enum IconKind
    {
        IconZoomIn,
        IconZoomOut,
        IconFit,
        IconUndo,
        IconRotateLeft,
        IconRotateRight,
        IconApply,
        IconCrop,
        IconFront,
        IconBack,
        IconDelete,
        IconAuto,
        IconNoise,
        IconBrightness,
        IconHue,
        IconClipart,
        IconText
    };
    // The save-as file dialog for a photo (its folder, its extension first); the chosen path and its
    // format code, empty when cancelled.
    static QString ChooseSaveAsFile(QWidget* owner, const QString& photo, int* format);

    // A 16 x 16 icon drawn for the editing dialogs.
    static QIcon EditIcon(IconKind kind);

protected:
    // Builds the controls and loads the first photo; false ends the dialog with kCancel before it shows.
    bool OnInitDialog() override = 0;
    // A key that runs a command while the dialog is active. With a scope the key works only while the
    // focus is in that widget.
    void AddCommandKey(const QKeySequence& keys, const std::function<void()>& command,
                       QWidget* scope = nullptr);
    // A small button with an icon and its caption as tooltip.
    QToolButton* MakeIconButton(IconKind icon, const QString& tooltip);

    // The zoom-in, zoom-out and fit buttons, calling OnZoom and OnFit, with the numeric keypad's +, -
    // and / as their keys.
    struct ZoomButtons
    {
        QToolButton* zoomIn = nullptr;
        QToolButton* zoomOut = nullptr;
        QToolButton* fit = nullptr;
    };
    ZoomButtons MakeZoomButtons();
    virtual void OnZoom(int delta) = 0;
    virtual void OnFit() = 0;
    // Moves m_nZoom by delta within the steps; the new step's percentage.
    int StepZoom(int delta);
    // The percentage that fits picture into client; m_nZoom becomes the step it counts as.
    int FitZoom(QSize picture, QSize client);

    int m_nZoom = 0; // kMinZoomStep..kMaxZoomStep

public:
    void done(int result) override;

protected:
    int RunModalLoop() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RestoreWindowRect();
    void SaveWindowRect();

    RectSetting m_windowRect; // the window's place, kept when it closes
    bool m_rectSaved = false;
};
