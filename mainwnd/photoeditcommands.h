#pragma once
// The main window's photo-editing commands: colour correction, processing and resize. Each runs its
// dialog on the list's photos and then writes the results back: an overwritten photo gets its record
// and thumbnail renewed, a new file is registered beside its source photo.

#include <QObject>
#include <QStringList>
#include <vector>

class CMainFrame;

class CPhotoEditCommands : public QObject
{
    Q_OBJECT
public:
    explicit CPhotoEditCommands(CMainFrame* frame);

    void CorrectPhotos();
    void ProcessPhoto();
    void ResizePhotos();

    // One written file: its path, and the photo it came from by its position in the dialog's list.
    struct Result
    {
        QString file;
        int source = -1;
        bool isNew = false;
    };
    // Writes the dialog's results back; the photos are the dialog's list with their list indexes.
    // Returns the number written back.
    int WriteBack(const QStringList& photos, const std::vector<int>& listIndexes,
                  const std::vector<Result>& results);

private:
    // The chosen photos in display order (the focused one when none is chosen) with their list indexes;
    // false after the message when there is none.
    bool ChosenPhotos(const QString& caption, const QString& emptyText, const QString& noneText,
                      QStringList* paths, std::vector<int>* indexes);
    // The project folder inside which the dialogs refuse a save-as.
    QString ProjectFolder() const;

    CMainFrame* m_frame;
};
