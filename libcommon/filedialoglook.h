#pragma once
// Qt's own file dialogs as a user expects them: in the detail view the size, type and date columns are
// as wide as their texts, and the name column takes the rest.

class QFileDialog;

// Watches the application for file dialogs being shown (also those of QFileDialog's static functions) and
// lays out their columns. Call once, after the application object exists.
void InstallFileDialogLook();
// Lays out one dialog's detail columns; nothing for a dialog without a detail view.
void ApplyFileDialogLook(QFileDialog* dialog);
