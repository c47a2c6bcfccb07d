#pragma once
// The progress dialog of copy, move and delete operations.

#include "fileoperation.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

class CFileProgressDlg : public CFileProgress
{
public:
    CFileProgressDlg();
    ~CFileProgressDlg() override;

    void Begin(const QString& title, int total) override;
    bool Step(int done, const QString& current) override;
    void End() override;

    QProgressDialog* Dialog() const { return m_dialog.data(); }

private:
    // Child of the window active at Begin, freed by End; the window may free it first.
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_shownAfter;
};

// Makes CFileProgressDlg show the progress of every file operation; each program's main calls it.
void QZInstallFileProgress();
