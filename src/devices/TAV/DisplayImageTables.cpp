/*
 * Holds the display-image data of two instruments, the load device and the test-control unit, as
 * constant tables, together with the helpers that turn them into file names, source folders and
 * index files. Each instrument has three change tables, whose rows end in an image version, and
 * two name tables that list full sets of names. The two global objects bundle these with a version
 * number and the settings key of the source folder. ExpandImageNames makes a flat list from name
 * runs, and WriteImageIndex writes one index record per name of such a list. No state is kept
 * between calls, and nothing here talks to an instrument.
 */
#include "devices/TAV/DisplayImageTables.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/CFileSaver.h"
#include "platform/Endian.h"
#include "platform/PathNoCase.h"

namespace {
// ---- the load device

constexpr COMMONIMAGEROW kTAVCommon[] = {
    {{"LANG__00.RLE"}, 2},  {{"TRANSFER.RLE"}, 3},  {{"LANG__01.RLE"}, 11}, {{"LANG__02.RLE"}, 27},
    {{"LANG__03.RLE"}, 3},  {{"LANG__04.RLE"}, 11}, {{"LANG__05.RLE"}, 3},  {{"STATBILD.RLE"}, 6},
    {{"LANG__06.RLE"}, 21}, {{"LANG__07.RLE"}, 26}, {{"LANG__09.RLE"}, 32}, {{"LANG__08.RLE"}, 33},
    {{"LANG__10.RLE"}, 42}, {{"LANG__11.RLE"}, 43}, {{"SUSP3__1.RLE"}, 48}, {{"SUSPSLCT.RLE"}, 48},
    {{"QJXXLALU.RLE"}, 49}, {{"PIC_QJX1.RLE"}, 49}, {{"PIC_QJX2.RLE"}, 49}, {{"PQJXBELT.RLE"}, 49},
    {{"MEMDEFEC.RLE"}, 50}, {{"FNT20_LF.RLE"}, 61},
};

// A row gives first language, last language, image base and image version, so {0, 11, "1senmeas",
// 53} covers twelve languages. A null base names no single image, just the languages and the
// version. The rows are not sorted by version (53 stands before 52), so a reader has to test each
// row and cannot stop at the first old one.
constexpr LANGUAGEIMAGEROW kTAVLanguages[] = {
    {0, 0, "CONFIG__", 6},   {0, 0, "CWBALANC", 36},  {0, 0, "adjusto0", 10},  {0, 0, "rope_nos", 10},
    {0, 0, "nospec02", 10},
    {1, 1, "CONFIG__", 6},   {1, 1, "CWBALANC", 36},  {1, 1, "adjusto0", 10},  {1, 1, "rope_nos", 10},
    {1, 1, "nospec02", 10},
    {4, 4, "CONFIG__", 6},   {4, 4, "CWBALANC", 36},  {4, 4, "adjusto0", 38},  {4, 4, "rope_nos", 12},
    {4, 4, "nospec02", 10},
    {2, 2, "CONFIG__", 27},  {2, 2, "CWBALANC", 36},  {2, 2, "adjusto0", 27},  {2, 2, "rope_nos", 27},
    {2, 2, "nospec02", 27},  {2, 2, "mainbild", 28},  {2, 2, "_____max", 28},  {2, 2, "_____min", 28},
    {2, 2, "_____abw", 28},  {2, 2, "specfnkt", 28},  {2, 2, "meas_run", 28},  {2, 2, "unitinfo", 28},
    {2, 2, "savesele", 28},
    {6, 6, nullptr, 13},
    {6, 6, "CWBALANC", 36},  {6, 6, "savesele", 39},  {6, 6, "mainbild", 39},  {6, 6, "config__", 39},
    {6, 6, "unitinfo", 39},
    {5, 5, nullptr, 37},
    {7, 7, nullptr, 22},
    {7, 7, "CWBALANC", 36},
    {8, 8, nullptr, 30},
    {8, 8, "CWBALANC", 36},
    {9, 9, nullptr, 30},
    {9, 9, "CWBALANC", 36},
    {10, 10, nullptr, 39},
    {11, 11, nullptr, 39},
    {0, 11, "1senmeas", 53}, {0, 11, "1senchek", 52}, {0, 11, "1sen_err", 52}, {0, 11, "sensabgl", 54},
    {0, 11, "trebstop", 55}, {0, 11, "trebstrt", 54}, {0, 11, "treiberg", 54}, {0, 11, "treibtst", 54},
    {1, 1, "SPECFNKT", 56},  {1, 1, "treiberg", 57},
    {0, 11, "needcal2", 58},
    {12, 12, nullptr, 59},
};

// Records are five bytes long because CTAVDevice places record n at an offset of 5 * n; the length
// and that stride have to change together.
constexpr std::array<uint8_t, 5> kRecordA = {0x34, 0x1B, 0x44, 0x01, 0x18};
constexpr std::array<uint8_t, 5> kRecordB = {0x31, 0x16, 0x43, 0x00, 0x11};
constexpr std::array<uint8_t, 5> kRecordC = {0x31, 0x16, 0x43, 0x00, 0x1B};

// A row gives slot, record bytes, language count and image version. In the load device's block
// slot 12 lands at 28 + 5 * 12 = 88. Later rows overwrite the count of earlier ones, so the counts
// must not fall down the list: the last row leaves 13, enough for slots 0 to 12.
constexpr LANGUAGERECORDROW kTAVRecords[] = {
    {4, kRecordA, 7, 29},  {6, kRecordA, 7, 29},  {3, kRecordB, 7, 29},   {5, kRecordB, 7, 29},
    {7, kRecordC, 8, 29},  {8, kRecordC, 9, 30},  {9, kRecordC, 10, 30},  {10, kRecordC, 11, 46},
    {11, kRecordB, 12, 46}, {12, kRecordC, 13, 60},
};

// Bases carry no file extension, unlike the names in the common index. The two numbered runs do
// not collide: "ldfnt" with three digits gives ldfnt000 to ldfnt045, while "ldfnt1" with two
// digits gives ldfnt100 to ldfnt145.
constexpr IMAGENAMES kTAVBases[] = {
    {"mainbild"}, {"adjusto0"}, {"_____max"}, {"_____min"}, {"_____abw"}, {"singsens"}, {"needcali"},
    {"savesele"}, {"idvergab"}, {"ldfntler"}, {"ldfnt", "", 0, 45, 3}, {"ldfnt1", "", 0, 45, 2},
    {"meas_run"}, {"rope_nos"}, {"wizbkrnd"}, {"adjustrs"}, {"config__"}, {"unitinfo"}, {"specfnkt"},
    {"nospec02"}, {"cwbalanc"}, {"1senmeas"}, {"1senchek"}, {"1sen_err"}, {"SENSABGL"}, {"TREBSTOP"},
    {"TREBSTRT"}, {"TREIBERG"}, {"TREIBTST"}, {"needcal2"},
};

// Complete file names, in the order their records take in the index, so a row inserted in the
// middle moves every record after it. The "lang__" run yields 44 names, lang__00.rle to
// lang__43.rle, one for each language number 0 to 43.
constexpr IMAGENAMES kTAVCommonIndex[] = {
    {"batt_", ".rle", 1, 4, 3}, {"fnt20__(.rle"}, {"fnt20__).rle"}, {"fnt20__", ".rle", 0, 9, 1},
    {"fnt20_SL.rle"}, {"fnt20_CH.rle"}, {"fnt20_dp.rle"}, {"fnt20_kg.rle"}, {"fnt20_kN.rle"},
    {"fnt20_km.rle"}, {"fnt20_lb.rle"}, {"fnt20_mi.rle"}, {"fnt20_pl.rle"}, {"fnt20_pr.rle"},
    {"fnt20_pu.rle"}, {"fnt20__t.rle"}, {"fnt20_tl.rle"}, {"fnt20_ts.rle"},
    {"susp1__1.rle"}, {"susp2__1.rle"}, {"susp4__1.rle"}, {"susp10_1.rle"}, {"susp4__2.rle"},
    {"fnt12__", ".rle", 0, 9, 1},
    {"fnt12_ER.rle"}, {"fnt12_kg.rle"}, {"fnt12_kN.rle"}, {"fnt12_km.rle"}, {"fnt12_lb.rle"},
    {"fnt12_nc.rle"}, {"fnt12_pu.rle"}, {"fnt12__t.rle"}, {"fnt12_tl.rle"}, {"fnt12_ts.rle"},
    {"_warning.rle"}, {"fnt36__", ".rle", 0, 9, 1}, {"fnt36_km.rle"}, {"fnt36_pu.rle"},
    {"pic_qjx1.rle"}, {"pic_qjx2.rle"}, {"pqjxxlst.rle"}, {"qjxxlalu.rle"}, {"pqjxbelt.rle"},
    {"piqj2000.rle"}, {"str_qjx1.rle"}, {"str_qjx2.rle"}, {"strqjxxl.rle"}, {"sqjxbelt.rle"},
    {"stqj2000.rle"}, {"suspslct.rle"}, {"lang__", ".rle", 0, 43, 2},
    {"langslct.rle"}, {"radio_on.rle"}, {"radiooff.rle"}, {"tavcalwg.rle"}, {"memory02.rle"},
    {"memory04.rle"}, {"memory08.rle"}, {"memory16.rle"}, {"akku_450.rle"}, {"akku_675.rle"},
    {"akku_900.rle"}, {"check_on.rle"}, {"numinput.rle"}, {"fnt12_mi.rle"}, {"fnt36_mi.rle"},
    {"transfer.rle"}, {"statbild.rle"}, {"susp3__1.rle"}, {"memdefec.rle"}, {"fnt20_lf.rle"},
};

// ---- the test-control unit

constexpr COMMONIMAGEROW kDOVCommon[] = {
    {{"CHAIN", ".RLE", 1, 8, 3}, 4},
    {{"pos_cube.RLE"}, 5},  {{"postav11.RLE"}, 5},  {{"postav22.RLE"}, 5},
    {{"img_cube.RLE"}, 14}, {{"pos_cube.RLE"}, 14},
    {{"QJXPCA01.RLE"}, 17}, {{"QJXPCA02.RLE"}, 17}, {{"QJXPCA11.RLE"}, 17}, {{"QJXPCA12.RLE"}, 17},
    {{"QJXPCA21.RLE"}, 17}, {{"QJXPCA22.RLE"}, 17}, {{"QJXPCW01.RLE"}, 17}, {{"QJXPCW02.RLE"}, 17},
    {{"QJXPCW11.RLE"}, 17}, {{"QJXPCW12.RLE"}, 17}, {{"QJXPCW21.RLE"}, 17}, {{"QJXPCW22.RLE"}, 17},
    {{"QJXPTIED.RLE"}, 17},
    {{"fnt20_fm.RLE"}, 18},
    {{"BELT", ".RLE", 1, 7, 4}, 20},
    {{"img__dov.RLE"}, 29}, {{"prog_bar.RLE"}, 29},
};

// A base may appear once per change: "SAFETA17" of language 0 stands at 19 and again at 41. An
// instrument at version 20 is behind the second row but not the first, so a new change can be
// added as a further row.
constexpr LANGUAGEIMAGEROW kDOVLanguages[] = {
    {0, 0, "safein17", 4},  {0, 0, "safeinen", 4},  {0, 0, "weightin", 4},  {0, 0, "unitinfo", 4},
    {0, 0, "unitinfo", 5},  {0, 0, "calibnio", 7},  {0, 0, "cancelok", 7},  {0, 0, "oswitoff", 5},
    {0, 0, "rangenio", 7},  {0, 0, "sennonio", 7},  {0, 0, "warncanc", 7},  {0, 0, "warnquit", 9},
    {0, 0, "BRAKIN17", 15}, {0, 0, "BRAKINEN", 15}, {0, 0, "BUFFIN17", 15}, {0, 0, "BUFFINEN", 15},
    {0, 0, "EMERIN17", 15}, {0, 0, "EMERINEN", 15}, {0, 0, "SAFEIN17", 16}, {0, 0, "SAFEINEN", 16},
    {0, 0, "TRAKIN17", 15}, {0, 0, "TRAKINEN", 15}, {0, 0, "SAFETA17", 19}, {0, 0, "WEIGH_CW", 19},
    {0, 0, "ALLDONE_", 28}, {0, 0, "NEEDCAL2", 30}, {0, 0, "BUFFIN17", 37}, {0, 0, "BUFFINEN", 37},
    {0, 0, "BRAKE001", 38}, {0, 0, "SAFEIN17", 38}, {0, 0, "SAFETA17", 41}, {0, 0, "SAFESG17", 41},
    {0, 0, "UIM_TEST", 41}, {0, 0, "UIM_IN17", 41}, {0, 0, "UIM_IN17", 45},
    {1, 1, nullptr, 23},
    {1, 1, "SHUTDOWN", 25}, {1, 1, "ALLDONE_", 28}, {1, 1, "NEEDCAL2", 30}, {1, 1, "SAFETA17", 41},
    {1, 1, "SAFESG17", 41}, {1, 1, "UIM_TEST", 41}, {1, 1, "UIM_IN17", 45},
    {2, 2, nullptr, 31},
    {2, 2, "IDVERGAB", 33}, {2, 2, "SAFETA17", 41}, {2, 2, "SAFESG17", 41}, {2, 2, "UIM_TEST", 41},
    {2, 2, "UIM_IN17", 45},
    {3, 3, nullptr, 35},
    {3, 3, "SAFETA17", 41}, {3, 3, "SAFESG17", 41}, {3, 3, "UIM_TEST", 41}, {3, 3, "UIM_IN17", 45},
};

// Each count is one more than its slot, so the count takes in the slot just filled as well as
// those below it.
constexpr LANGUAGERECORDROW kDOVRecords[] = {
    {1, kRecordC, 2, 24},
    {2, kRecordC, 3, 32},
    {3, kRecordA, 4, 36},
};

// Letter case differs between the tables ("Brakin17" here, "BRAKIN17" among the changes), so
// comparing entries of the two needs a match that ignores case.
constexpr IMAGENAMES kDOVBases[] = {
    {"mainbild"}, {"config__"}, {"unitinfo"}, {"needcali"}, {"idvergab"}, {"ldfntler"},
    {"ldfnt", "", 0, 45, 3}, {"ldfnt1", "", 0, 45, 2},
    {"projsett"}, {"cancelok"}, {"ropepara"}, {"compchai"}, {"comptied"}, {"emerpara"},
    {"brake", "", 1, 12, 3},
    {"safeta17"}, {"weightin"}, {"weigh_cw"}, {"strcwmea"}, {"sennonio"}, {"calibnio"}, {"rangenio"},
    {"strtimea"}, {"strcamea"}, {"initmeas"}, {"oswitoff"}, {"testmain"}, {"braktest"}, {"emertest"},
    {"safetest"}, {"traktest"}, {"bufftest"}, {"bufa17sc"}, {"brakinen"}, {"emerinen"}, {"safeinen"},
    {"trakinen"}, {"buffinen"}, {"Brakin17"}, {"Emerin17"}, {"Safein17"}, {"Trakin17"}, {"Buffin17"},
    {"warncanc"}, {"warnquit"}, {"shutdown"}, {"shutting"}, {"ready___"}, {"alldone_"}, {"NEEDCAL2"},
    {"SafeSG17"}, {"UIM_test"}, {"UIM_in17"},
};

// Lists more than the change rows do: "Belt" runs from 1 to 12 here, but the change row covers
// only 1 to 7. A new common image therefore needs an entry here as well as a change row, or the
// index will lack it.
constexpr IMAGENAMES kDOVCommonIndex[] = {
    {"batt_", ".rle", 1, 4, 3}, {"fnt20__(.rle"}, {"fnt20__).rle"}, {"fnt20__", ".rle", 0, 9, 1},
    {"fnt20_SL.rle"}, {"fnt20_CH.rle"}, {"fnt20_dp.rle"}, {"fnt20_kg.rle"}, {"fnt20_kN.rle"},
    {"fnt20_km.rle"}, {"fnt20_lb.rle"}, {"fnt20_mi.rle"}, {"fnt20_pl.rle"}, {"fnt20_pr.rle"},
    {"fnt20_pu.rle"}, {"fnt20__t.rle"}, {"fnt20_tl.rle"}, {"fnt20_ts.rle"},
    {"radio_on.rle"}, {"radiooff.rle"}, {"lang__", ".rle", 0, 43, 2},
    {"langslct.rle"}, {"wvkcalwg.rle"}, {"memory02.rle"}, {"memory04.rle"}, {"memory08.rle"},
    {"memory16.rle"}, {"akku_450.rle"}, {"akku_675.rle"}, {"akku_900.rle"}, {"check_on.rle"},
    {"numinput.rle"}, {"fnt20_ms.rle"}, {"fnt20_fm.rle"}, {"fnt20_mm.rle"}, {"fnt20_in.rle"},
    {"Belt", ".rle", 1, 12, 4}, {"fnt20kpm.rle"}, {"fnt20_lf.rle"}, {"Chain", ".rle", 1, 35, 3},
    {"qjxpcw01.rle"}, {"qjxpcw11.rle"}, {"qjxpcw21.rle"}, {"qjxpcw02.rle"}, {"qjxpcw12.rle"},
    {"qjxpcw22.rle"}, {"redcross.rle"}, {"greenmar.rle"}, {"cwarning.rle"}, {"qjxptied.rle"},
    {"qjxpca01.rle"}, {"qjxpca11.rle"}, {"qjxpca21.rle"}, {"qjxpca02.rle"}, {"qjxpca12.rle"},
    {"qjxpca22.rle"}, {"fnt20__m.rle"}, {"fnt20_ft.rle"}, {"img_cube.rle"}, {"pos_cube.rle"},
    {"img__tav.rle"}, {"postav11.rle"}, {"postav22.rle"}, {"nextstep.rle"}, {"lockopen.rle"},
    {"lockclos.rle"}, {"btn_play.rle"}, {"btn_stop.rle"}, {"startest.rle"}, {"testdeta.rle"},
    {"sandsmal.rle"}, {"img__dov.rle"}, {"prog_bar.rle"},
};
}  // namespace

// The 61 equals the highest version in the three change tables, that of FNT20_LF.RLE. A row added
// with 62 needs this number raised too, because only instruments below the current version count
// as needing an update.
const DISPLAYIMAGETABLE g_TAVDisplayImages = {
    kTAVCommon, kTAVLanguages, kTAVRecords, kTAVBases, kTAVCommonIndex, 61, "TAVImageFolder", "TAV", false, false,
};

// Here the highest version is 45, from the "UIM_IN17" rows; the same rule applies when a row is
// added.
const DISPLAYIMAGETABLE g_DOVDisplayImages = {
    kDOVCommon, kDOVLanguages, kDOVRecords, kDOVBases, kDOVCommonIndex, 45, "DOVImageFolder", "NADR", true, true,
};

// Keeps the order of the runs and does not remove duplicates. {"BELT", ".RLE", 1, 7, 4} gives
// BELT0001.RLE to BELT0007.RLE.
QStringList ExpandImageNames(std::span<const IMAGENAMES> runs) {
  QStringList names;
  for (const IMAGENAMES& run : runs) {
    const QString prefix = QString::fromLatin1(run.szPrefix), suffix = QString::fromLatin1(run.szSuffix);
    // Zero digits marks a single literal name, and the number range is then ignored. A numbered
    // run must therefore state at least one digit.
    if (run.nDigits == 0) {
      names.append(prefix + suffix);
      continue;
    }
    // Both ends are included, and a range whose first number exceeds its last adds nothing. The
    // digit count is a minimum width: 100 in a two-digit run would keep all three digits and
    // lengthen the name.
    for (int n = run.nFirst; n <= run.nLast; ++n)
      names.append(prefix + QStringLiteral("%1").arg(n, run.nDigits, 10, QLatin1Char('0')) + suffix);
  }
  return names;
}

// Looks the folder up on every call, so a changed setting takes effect without a restart.
QString DisplayImageRoot(const DISPLAYIMAGETABLE& table) {
  const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                               .filePath(QStringLiteral("Quillon/") + QLatin1String(table.szFolderDefault));
  // The fallback is used only when the key is absent; a key stored with an empty value returns
  // that empty text.
  return QSettings().value(QStringLiteral("Firmware/") + QLatin1String(table.szFolderKey), fallback).toString();
}

// Pads the number to three digits, so language 7 gives "Dovedi/007". The language range is not
// checked here.
QString LanguageImageFolder(const QString& root, int language) {
  return JoinPathNoCase(root, QStringLiteral("Dovedi/%1").arg(language, 3, 10, QLatin1Char('0')));
}

QString CommonImageFolder(const QString& root) { return JoinPathNoCase(root, QStringLiteral("Dovedi/ALL")); }

// Builds the whole index in memory and saves it once. A missing image does not make it fail: the
// result is that of the save alone. An empty name list saves an empty index.
bool WriteImageIndex(const QStringList& names, const QString& folder, const QString& outPath) {
  QByteArray index;
  index.reserve(names.size() * kImageIndexRecordSize);
  for (const QString& name : names) {
    // Zeroed afresh for each name, so a short name is padded with zeros and keeps no bytes of a
    // longer one before it.
    char record[kImageIndexRecordSize] = {};
    // A longer name is cut at the field length, and one that fills the field has no terminating
    // zero.
    for (int i = 0; i < kImageIndexNameLength && i < name.size(); ++i)
      record[i] = static_cast<char>(name[i].unicode() & 0xFF);
    const QFileInfo local(JoinPathNoCase(folder, name));
    // A file that is not there still gets its record, with size 0, so the records after it keep
    // their positions.
    const uint32_t size = local.isFile() ? static_cast<uint32_t>(local.size()) : 0;
    // The size follows the name field with its low byte first: 300 bytes is stored as 2C 01 00 00.
    endian::StoreU32LE(reinterpret_cast<uint8_t*>(record + kImageIndexNameLength), size);
    // The explicit length is needed because the record contains zero bytes, at which a plain
    // string append would stop.
    index.append(record, kImageIndexRecordSize);
  }
  return SaveFileBytes(outPath, index);
}
