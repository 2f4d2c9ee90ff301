#pragma once
// Buffer simulation file: the time course of a lift car striking its buffer, as the
// buffer-calculation program computes it, kept as a ride recording of 1000 samples per
// second with a simulated approach run of 10 s in front of it.
//
// Records, written in this order: "Version" ("Buffer V" + four decimals), "Date" (the day
// of the calculation), "Comment" (the header lines of the text export), "Samplerate",
// then the four equally long arrays "Distance" (m, negative downwards), "Speed" (m/s,
// negative downwards), "Force" (the export's force / 9.80665) and "Accel" (m/s^2).
//
// ImportText reads the semicolon-separated text export of the buffer-calculation program:
//   line 0         ignored
//   lines 1..13    header, kept as the comment (each line followed by CR LF)
//     line 1       ... "Version <a>.<b>.<c> vom <text>"  gives the version a + b/100 + c/10000
//     line 2       ... " am <day>.<month>.<year>"        gives the date of the calculation
//   line 14        ignored
//   lines 15..     "<distance mm>;<speed m/s>;<force>;<acceleration g>;<time s>;" per row;
//                  a line without five numbers is skipped
// Numbers are read in the C format whatever the locale; the text is Windows-1252.
#include <QByteArray>
#include <QString>

#include <cstdint>

#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemBufferVersion.h"
#include "tml/CTMLItemDoubleArrayEx.h"
#include "tml/CTMLItemDoubleEx.h"
#include "tml/CTMLItemOleDateTime.h"
#include "tml/CTMLItemStringEx.h"

class QIODevice;

class CTMLFileBufferSimulation : public CTMLFileBase {
public:
  // Samples per second of the file and of the approach run in front of the stroke.
  static constexpr double kSampleRate = 1000.0;
  // Samples of the approach run (10 s).
  static constexpr int kApproachSamples = 10000;
  // Latest row time an export may have; a buffer stroke lasts well under a second.
  static constexpr double kMaxRowTime = 600.0;
  // Longest line of an export.
  static constexpr qint64 kMaxLineBytes = 64 * 1024;

  CTMLFileBufferSimulation();
  ~CTMLFileBufferSimulation() override;

  using CTMLFileBase::Load;
  using CTMLFileBase::Parse;
  // Opens, parses and closes the file; true when it holds a valid version record.
  bool Load(const QString& path);
  // Reads every record of the open file; true at the end record with a valid version.
  bool Parse();
  // Needs a valid version and date; no file is created otherwise.
  bool Save(const QString& path) override;

  // Fills the records from the text export at `path`. False, with LastError() saying why
  // and every record unchanged, when the file cannot be read, holds fewer than two data
  // rows or a data row that cannot be a time course (see ImportTextData).
  bool ImportText(const QString& path);
  // The same from the bytes of an export. A row with a value that is not a finite number,
  // a negative time, a time below the row before it or a time beyond kMaxRowTime makes the
  // whole import fail.
  bool ImportTextData(const QByteArray& bytes);

  CTMLItemStringEx m_Comment{"Comment", true};
  CTMLItemBufferVersion m_Version{"Version"};
  CTMLItemOleDateTime m_Date{"Date"};
  CTMLItemDoubleArrayEx m_Distance{"Distance"};
  CTMLItemDoubleArrayEx m_Speed{"Speed"};
  CTMLItemDoubleArrayEx m_Force{"Force"};
  CTMLItemDoubleArrayEx m_Accel{"Accel"};
  CTMLItemDoubleEx m_SampleRate{"Samplerate"};

private:
  bool ImportFrom(QIODevice& device);
};
