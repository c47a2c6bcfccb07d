#pragma once
// The writer of the photo category masters ("ShasinKbn.ini"): one section "KBN<n>" per master with
// its name and its categories. The program's shipped file is never written: the first change makes
// the user's own copy, which the readers then prefer.

#include <QList>
#include <QString>
#include <QStringList>

namespace CategoryMaster {

constexpr int kMaxSets = 99;
constexpr int kMaxMasters = 50;
constexpr int kMaxCategories = 30;
constexpr int kMaxNameBytes = 100;

// The file the masters are written to (the user's copy, made from the shipped file when missing).
QString WritableFile();

// Writes the section of the set: element 0 of names is the master's name, elements 1.. the
// categories with the tab names of the same elements. Nothing is written (false) for empty names.
bool SaveCategorySet(int set, const QStringList& names, const QStringList& tabNames);
// Empties the section of the set.
bool ClearCategorySet(int set);
// Deletes the set `deleted` of the masters numbered `sets` (in their list order): its section is
// emptied and every following set that has categories moves down by one number. Returns the new
// numbers of the sets that remain, in order.
QList<int> DeleteCategorySet(const QList<int>& sets, int deleted);

} // namespace CategoryMaster
