#pragma once
// Stands in for the person at the folder picker.

#include <QString>

// Picks the folder in the next folder picker, once it shows: typed into the name field, as a person types a
// path; the field wins over the view's selection.
void AnswerFolderPicker(const QString& folder);
