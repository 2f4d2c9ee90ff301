#pragma once
// Texts of the platform's own windows (report preview, mail settings) in the UI language. The
// platform holds no catalogue: the program registers a source that looks a catalogue id up;
// without one, or for an id the source leaves empty, the built-in English text shows.
#include <QString>

#include <functional>

void SetPlatformTextSource(std::function<QString(int id)> source);
QString PlatformText(int id, const char* english);
