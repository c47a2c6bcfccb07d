#pragma once
// The photo search dialog ("写真検索"): up to eight conditions, all or any of them, in the whole project,
// a library folder or an unsorted folder. It fills the main window's result list and remembers its
// options and the last texts of its five text conditions.

#include "dialogbackground.h"
#include "photosearch.h"
#include "settingkeys.h"

#include "modaldialog.h"
#include <QFont>

class CmEdit;
class CProjectStore;
class QComboBox;
class QLabel;
class QZCheckButton;
class QZNumEdit;
class QZOptionButton;
class QZPushButton;

class CPhotoSearchDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxChars = 60;
    static inline const QString kKey = SettingKeys::kFind;

    explicit CPhotoSearchDlg(QWidget* parent = nullptr);

    // Set by the opener before DoModal.
    CProjectStore* m_pStore = nullptr; // null: the whole-project place is off
    QString m_szLibraryFolder;         // the folder selected in the library tree (full path)
    QString m_szUnsortedFolder;        // the folder selected in the unsorted tree (full path)
    int m_nPlace = 1;                  // 2 starts on the unsorted folder
    // Filled by a search that found photos (emptied by every search).
    QList<PhotoSearchResult>* m_pResults = nullptr;
    int* m_pSearchPlace = nullptr;

    bool OnInitDialog() override;
    // The conditions as typed; a date that is incomplete or impossible is not given.
    PhotoSearchConditions CollectConditions() const;
    // The place chosen (0, 1 or 2) and its folder.
    int ChosenPlace() const;
    // "検索": searches and ends with IDOK when photos were found; false when the dialog stays.
    bool OnSearch();

    // Conditions: combos in field order (file name, title, camera, comment, place).
    QComboBox* m_combos[PhotoSearchConditions::TextFieldCount] = {};
    QZOptionButton* m_prefix[PhotoSearchConditions::TextFieldCount] = {};
    QZOptionButton* m_partial[PhotoSearchConditions::TextFieldCount] = {};
    QZNumEdit* m_sizeEdit = nullptr;
    QZOptionButton* m_sizeBelow = nullptr;
    QZOptionButton* m_sizeAtLeast = nullptr;
    CmEdit* m_updateEdit = nullptr;
    QZOptionButton* m_updateBefore = nullptr;
    QZOptionButton* m_updateAfter = nullptr;
    CmEdit* m_shotEdit = nullptr;
    QZOptionButton* m_shotBefore = nullptr;
    QZOptionButton* m_shotAfter = nullptr;
    QZOptionButton* m_matchAll = nullptr;
    QZOptionButton* m_matchAny = nullptr;
    QZOptionButton* m_placeProject = nullptr;
    QZOptionButton* m_placeLibrary = nullptr;
    QZOptionButton* m_placeUnsorted = nullptr;
    QZCheckButton* m_subFolders = nullptr;
    QLabel* m_placeText = nullptr;
    QZPushButton* m_ok = nullptr;
    QZPushButton* m_cancel = nullptr;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnPlaceChanged();
    void LoadOptions();
    void SaveOptions();
    void SaveHistories();

    DialogBackground m_background;
    QFont m_fixedFont;
};
