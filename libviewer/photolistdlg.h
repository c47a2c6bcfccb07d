#pragma once
// An editing dialog that works through a list of photos one at a time: it opens on the first photo that
// can be read and moves on to the next one until the list ends.

#include "photoeditdlg.h"

#include <QStringList>

class CPhotoListDlg : public CPhotoEditDlg
{
    Q_OBJECT
public:
    using CPhotoEditDlg::CPhotoEditDlg;

    // Filled by the opener.
    QStringList m_paths;
    int m_nCurrent = 0;

protected:
    // Builds the controls and shows the first photo that can be read; false when the list is empty or
    // none of it can be read.
    bool OnInitDialog() override;
    // Loads from m_nCurrent on; false when no photo is left.
    bool LoadFromCurrent();
    // Leaves the current photo for the next one that can be read; the dialog ends (kOk) after the last
    // photo and (kCancel) when none of the rest can be read.
    void GoNext();

    virtual void BuildControls() = 0;
    // Loads one photo, reporting it when it cannot be read.
    virtual bool LoadPhoto(const QString& path) = 0;
    virtual void ShowPhoto() = 0;
    // What the dialog does before it shows its first photo.
    virtual void ShowFirstPhoto() { ShowPhoto(); }
    // Drops what belongs to the photo being left.
    virtual void LeavePhoto() {}
};
