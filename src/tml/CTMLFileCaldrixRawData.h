#pragma once
// The lift inspection measuring device's raw text recording. Lines end with LF (a CR
// before the LF belongs to the line):
//   1       a number ("%f")
//   2, 3    dates yymmdd: year 2000 + the first two characters, month the third and
//           fourth, day the last two (a line of other length or with other characters
//           leaves that date invalid; the file still loads)
//   4..6    zero offsets of X, Y, Z in counts ("%d")
//   7..9    gains of X, Y, Z, counts for 2 x 9.80665 m/s² ("%d")
//   10      a text of at least 12 characters
//   11..    samples "%f;%d;%d;%d": time in seconds, raw counts X, Y, Z
// The samples end at the first empty line or the end of the file; a last line without LF
// is not read. A sample line that does not read is skipped. The sample rate is 1 / the
// time step of the last two good lines with a rising time (truncated); a file without a
// positive rate does not load. Read only.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "platform/CFile.h"
#include "platform/COleDateTime.h"

class CTMLFileCaldrixRawData : public CFile {
public:
  static constexpr int kMinDateLength = 6;
  static constexpr int kMinInfoLength = 12;

  CTMLFileCaldrixRawData() = default;

  // Reads the file at `path`; on success keeps the path and clears the modified flag.
  bool Load(const QString& path);
  // Reads the open file from its position.
  bool Parse();
  // Reads a whole file held in memory, as Load does (no path is kept).
  bool ParseBytes(const QByteArray& bytes);
  // The next line without its LF; empty at the end of the file (also for a last line
  // without LF).
  QByteArray ReadLine();
  // The loaded file's name without its folder when valid, else empty.
  QString GetFileName() const;

  // What the last Parse stopped at; empty after success.
  const QString& LastError() const noexcept { return m_strLastError; }

  double m_fHeader = 0.0;
  COleDateTime m_FirstDate{0.0};
  COleDateTime m_SecondDate{0.0};
  std::int32_t m_nOffset[3] = {};
  std::int32_t m_nGain[3] = {};
  QString m_strInfo;
  std::vector<int> m_arrX;
  std::vector<int> m_arrY;
  std::vector<int> m_arrZ;
  std::int32_t m_nSampleRate = 0;

  QString m_strPath;
  bool m_bModified = false;
  bool m_bValid = false;

private:
  bool Fail(int line, const char* what);

  QString m_strLastError;
};
