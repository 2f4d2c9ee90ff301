#pragma once
// The built-in tables of the display image update of the load-device family: per
// instrument the common images, the language images and whole-language image sets, the
// language records, each with the image version in which it last changed, and the name lists
// of the two kinds of index file. Compiled in; nothing reads them from a file.
//
// Local sources lie below the instrument's image root (a folder the user sets):
//   Dovedi/ALL/<name>        the common images
//   Dovedi/<nnn>/<name>      the images of language nnn ("mainbild.006" in Dovedi/006)
// and are found there without regard to case.
//
// Index file ("INDEX.RLE" of the common images, "INDEX.<nnn>" of a language): one 16-byte
// record per name of its list, in list order, without header or count:
//   0..11   the 8.3 name, one byte per character, not terminated
//   12..15  size of the local file of that name, u32 little-endian; 0 when it is missing
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>

// Language numbers run from 0 to 43.
inline constexpr int kImageLanguages = 44;
// Bytes of an index record and of the name in it.
inline constexpr int kImageIndexRecordSize = 16;
inline constexpr int kImageIndexNameLength = 12;

// A run of names: prefix, the numbers nFirst..nLast written with nDigits digits, suffix.
// With nDigits 0 the prefix and suffix alone are one name.
struct IMAGENAMES {
  const char* szPrefix;
  const char* szSuffix = "";
  int nFirst = 0;
  int nLast = 0;
  int nDigits = 0;
};

// Common images (device folder "C", local folder Dovedi/ALL).
struct COMMONIMAGEROW {
  IMAGENAMES Names;
  int nVersion;
};

// The images base + ".nnn" of the languages nFirst..nLast (in that order), or with szBase
// null the whole image set of language nFirst.
struct LANGUAGEIMAGEROW {
  int nFirst;
  int nLast;
  const char* szBase;
  int nVersion;
};

struct LANGUAGERECORDROW {
  int nSlot;
  std::array<uint8_t, 5> Record;
  int nCount;
  int nVersion;
};

struct DISPLAYIMAGETABLE {
  std::span<const COMMONIMAGEROW> Common;
  std::span<const LANGUAGEIMAGEROW> Languages;  // language rows and whole languages, in order
  std::span<const LANGUAGERECORDROW> Records;
  std::span<const IMAGENAMES> LanguageBases;    // 8-character bases, "mainbild" first
  std::span<const IMAGENAMES> CommonIndex;      // names of "INDEX.RLE"
  int nCurrentVersion;                          // written after an update; older instruments are updated
  const char* szFolderKey;      // profile section "Firmware", this key: the image root
  const char* szFolderDefault;  // the image root's default, a folder of the data root
  bool bTopBeforeCommon;        // the top folder once more before "C" is entered
  bool bTopAfterFailedVersionRead;  // back to the top folder when the version file cannot be read
};

extern const DISPLAYIMAGETABLE g_TAVDisplayImages;
extern const DISPLAYIMAGETABLE g_DOVDisplayImages;

// The names of `runs`, in order.
QStringList ExpandImageNames(std::span<const IMAGENAMES> runs);
// The folder below which the instrument's source images lie: the profile value, or the
// default folder in the data root.
QString DisplayImageRoot(const DISPLAYIMAGETABLE& table);
// The language's local folder below the image root ("Dovedi/006"), found without regard to case.
QString LanguageImageFolder(const QString& root, int language);
// The common images' local folder below the image root ("Dovedi/ALL"), found without regard to case.
QString CommonImageFolder(const QString& root);
// Writes the index of `names` for the local `folder` to `outPath`. False, with nothing at
// `outPath`, when it cannot be written.
bool WriteImageIndex(const QStringList& names, const QString& folder, const QString& outPath);
