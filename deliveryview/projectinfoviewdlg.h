#pragma once
// The project information of a delivery medium, read-only: every element of its INDEX_C.XML in one grid.

#include "tovikinfo.h"

#include <QDialog>
#include <QList>
#include <QString>

class QZGridCtrl;
class QZPushButton;

class CProjectInfoViewDlg : public QDialog
{
    Q_OBJECT
public:
    // One row: the item's name, its mark kind (0 △, 1 ◎, 2 ○) and its value.
    struct Row
    {
        QString name;
        int mark = 0;
        QString value;
    };
    static QList<Row> Rows(const _TOVIKINFO& info);

    explicit CProjectInfoViewDlg(const _TOVIKINFO& info, QWidget* parent = nullptr);

    QZGridCtrl* m_grid = nullptr;
    QZPushButton* m_ok = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};
