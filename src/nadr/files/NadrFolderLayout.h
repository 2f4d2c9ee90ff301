#pragma once
// The folder tree of one inspection measurement, the one shape every writer and reader of
// such a measurement uses:
//
//   <measurement>/DOV/PROJDATA.TML        the test-control unit's project file
//   <measurement>/DOV/<p>.SNC             its sync table (p: d without ".TML")
//   <measurement>/ACC/KL2/<d>.SNC         the sensor unit's sync table
//   <measurement>/Load/MEAS/<d>.SNC       the load device's sync table
//   <measurement>/Load/MEAS/cw_weigh.tml, carweigh.tml, tieweigh.tml   weighing files
//   <measurement>/SEITEFAS, NOITCART, REFFUB, ENIGNE, EKARBE   per-test files (NadrTestFiles.h)
//
// d is the project's folder name on the units. The tree has three forms: temporary, below
// "<inspection data folder>/Temp/<d>" while the units are read; stored, moved whole to
// "<project folder>/NADR/<d>" (with "_%02d" appended when that name is taken); imported,
// written by the import of older measurements as "<project folder>/NADR/00000000". The sync
// tables keep the name d in every form, also when the stored folder has a suffix.
//
// On the units, each project is the folder "PR/<d>" holding "<p>.TML" and "synctabl.tml"
// (test-control unit), "synctabl.tml" and "acc_data.tml" (sensor unit), "synctabl.tml", the
// weighing files and "loaddata.tml" (load device).
#include <QString>

#include <array>
#include <optional>

// ---- names on the units
inline constexpr char kNadrUnitProjectsFolder[] = "PR";
inline constexpr char kNadrUnitSyncTable[] = "synctabl.tml";
inline constexpr char kNadrUnitAccelRecording[] = "acc_data.tml";
inline constexpr char kNadrUnitLoadRecording[] = "loaddata.tml";

// ---- names on the PC
inline constexpr char kNadrTempFolder[] = "Temp";
inline constexpr char kNadrStoredFolder[] = "NADR";
inline constexpr char kNadrImportedName[] = "00000000";
// The traction-lift test folders in the order the connect step creates them.
inline constexpr std::array<const char*, 5> kNadrTestFolders{"SEITEFAS", "NOITCART", "REFFUB", "ENIGNE", "EKARBE"};

// The load device's weighing files: car and counterweight (both when the weighings were
// made), and the tie-down weighing.
enum NADRWEIGHING : int { NADRWEIGHING_COUNTERWEIGHT = 0, NADRWEIGHING_CAR = 1, NADRWEIGHING_TIE = 2 };
inline constexpr std::array<const char*, 3> kNadrWeighingFiles{"cw_weigh.tml", "carweigh.tml", "tieweigh.tml"};

// p: `d` with every ".TML" removed; the name of the unit's project file and of the
// test-control unit's sync-table copy.
QString NadrProjectFileStem(const QString& d);

class CNadrMeasurementFolder {
public:
  // The tree at `path` of the project folder `d` on the units.
  CNadrMeasurementFolder(QString path, QString d);

  // "<inspection data folder>/Temp/<d>"; nothing when `d` is no plain name (core
  // IsPlainFileName) or the path would not lie directly inside the Temp folder, so a name
  // from a unit's listing never reaches another folder.
  static std::optional<CNadrMeasurementFolder> Temporary(const QString& nadrFolder, const QString& d);
  // "<project folder>/NADR/<d>", or "<d>_%02d" with `suffix` 1, 2, ... (100 and more have
  // three digits) when the plain name is taken; the suffix goes after the whole name, also
  // after a dot in it. Nothing for a name that is not plain or a negative suffix.
  static std::optional<CNadrMeasurementFolder> Stored(const QString& projectFolder, const QString& d, int suffix = 0);
  // "<project folder>/NADR/00000000".
  static CNadrMeasurementFolder Imported(const QString& projectFolder);

  const QString& Path() const noexcept { return m_strPath; }
  // d, the name the sync tables carry.
  const QString& Name() const noexcept { return m_strName; }

  QString ControlFolder() const;
  QString ProjectFile() const;
  QString ControlSyncFile() const;
  QString SensorSyncFolder() const;
  QString SensorSyncFile() const;
  QString LoadFolder() const;
  QString LoadSyncFile() const;
  QString WeighingFile(NADRWEIGHING weighing) const;
  // The folder of a test kind; empty for a code that is no test kind.
  QString TestFolder(std::uint8_t code) const;

  // Creates the measurement folder, the five test folders and "DOV", in this order; false
  // when one of them is not there afterwards.
  bool CreateSkeleton() const;

private:
  QString Below(const QString& relative) const;

  QString m_strPath;
  QString m_strName;
};
