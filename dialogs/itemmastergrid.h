#pragma once
// The grids of the information dialogs whose rows the item master describes: a header row, the mark and
// the name of each row in the fixed columns and the typed value in the last column. The helper commits a
// typed value only when its check accepts it (a refusal is said once per text and keeps the editor
// open) and keeps the value column as wide as the viewport leaves it.

#include "photoinforules.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class QZGridCtrl;
class QZGridKeyHelper;

class CItemMasterGrid : public QObject
{
    Q_OBJECT
public:
    static constexpr int kValueCol = 2;
    // What a row's rule says of a typed text, or nothing when the text is not checked (the editor is
    // left as it is).
    using CheckFn = std::function<std::optional<CPhotoInfoRules::Check>(int row, const QString& text)>;

    // A grid of one header row: 必須, 項目名, 入力内容 (valueWidth until the grid is laid out).
    static QZGridCtrl* MakeGrid(QWidget* parent, int valueWidth);
    // The mark and the name of a row; with colour, the mark and name cells take the need's colour.
    static void SetRowHeading(QZGridCtrl* grid, int row, const QString& name, int necessity, bool colour);
    // The last column takes the width the viewport leaves.
    static void FitValueColumn(QZGridCtrl* grid);

    // Wires the grid's commit check; refusals are said over dialog under caption. The grid and the
    // dialog outlive the helper.
    CItemMasterGrid(QZGridCtrl* grid, QWidget* dialog, const QString& caption, CheckFn check);
    ~CItemMasterGrid() override;
    // Only the value column takes the cursor, the keys move as QZGridKeyHelper says and Enter opens the
    // next row's editor.
    void UseValueColumnKeys();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnRefusedTextChanged();

private:
    void ValidateEdit(int row, bool* cancel);

    QZGridCtrl* m_grid;
    QWidget* m_dialog;
    QString m_caption;
    CheckFn m_check;
    std::unique_ptr<QZGridKeyHelper> m_keys;
    bool m_bRefusalShown = false;
};
