#pragma once
// The wear-monitor folder of a project: <data root>/Projects/projdt<DataID>/OSTREL, whatever
// its case on disk. It holds the settings file, the device's ini and status files and the
// downloaded recordings.
#include <QString>

// The folder of project DataID; with `make` it is created when the project folder exists.
// Empty when the data root is not set, or with `make` when the folder cannot be had.
QString ProjectWearFolder(int DataID, bool make);
