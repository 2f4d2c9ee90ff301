/*
 * Answers every question about a test kind from one table, kKinds, which Kind searches by code. A
 * code without a row gets the neutral answer of each function: an empty folder, no files, text id
 * -1. A new kind therefore needs its row here before the numbering and the paths know it.
 */
#include "nadr/files/NadrTestTypes.h"

#include <array>

#include "core/LanguageStrings.h"

namespace {

// Rows are found by code, which must be unique; the folder need not be, as "EKARBE" serves two
// kinds.
struct NADRKINDROW {
  std::uint8_t code;
  std::string_view folder;
  // -1 when the kind has no UI string.
  int textId;
  bool accel;
  bool load;
};

// One row per test kind: folder, list text id, recorded files.
constexpr std::array<NADRKINDROW, 16> kKinds{{
    {NADRTEST_EMERGENCY_BRAKE, "EKARBE", 394, true, false},
    {NADRTEST_SAFETIES, "SEITEFAS", 395, true, true},
    {NADRTEST_TRACTION, "NOITCART", 396, false, true},
    {NADRTEST_BUFFER, "REFFUB", 397, true, false},
    {NADRTEST_MACHINE_BRAKE, "ENIGNE", 398, true, false},
    {NADRTEST_UIM, "EKARBE", -1, true, false},
    {NADRTEST_OVER_PRESSURE_SWITCH, "REVO", 588, false, false},
    {NADRTEST_PRESSURE_RELIEF_VALVE, "FEILER", 589, false, false},
    {NADRTEST_HAND_PUMP_RELIEF_VALVE, "DNAH", 590, false, false},
    {NADRTEST_RELEVELLING, "GNILLEVELER", 591, false, false},
    {NADRTEST_RUPTURE_VALVE, "ERUTPUR", 592, false, false},
    {NADRTEST_ONE_WAY_RESTRICTOR, "ROTCIRTSER", 593, false, false},
    {NADRTEST_PIPE_RUPTURE_SAFETY, "EPIP", 594, false, false},
    {NADRTEST_SYSTEM_PRESSURE, "ECNATSISER", 595, false, false},
    {NADRTEST_STATIC_PRESSURE, "TATS", 574, false, false},
    {NADRTEST_WEIGHT_BY_PRESSURE, "THGIEW", 760, false, false},
}};

// The pointer leads into the constant table and stays valid for the whole run; null for an unknown
// code.
const NADRKINDROW* Kind(std::uint8_t code) noexcept {
  for (const NADRKINDROW& row : kKinds)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

std::string_view NadrStandardSuffix(int standard) noexcept {
  switch (standard) {
    case NADRSTANDARD_EN81: return "EN81";
    case NADRSTANDARD_A17: return "A17";
    case NADRSTANDARD_SS550: return "SS550";
    // NADRSTANDARD_NONE (255) ends here too and gives an empty suffix.
    default: return {};
  }
}

// The view refers to a string literal, so callers may keep it.
std::string_view NadrTestFolder(std::uint8_t code) noexcept {
  const NADRKINDROW* row = Kind(code);
  return row ? row->folder : std::string_view{};
}

bool NadrTestHasAccelFile(std::uint8_t code) noexcept {
  const NADRKINDROW* row = Kind(code);
  return row && row->accel;
}

bool NadrTestHasLoadFile(std::uint8_t code) noexcept {
  const NADRKINDROW* row = Kind(code);
  return row && row->load;
}

int NadrTestTextId(std::uint8_t code) noexcept {
  const NADRKINDROW* row = Kind(code);
  return row ? row->textId : -1;
}

QString NadrTestListText(std::uint8_t code) {
  // Must come before the lookup: the row of this kind holds -1, which would give an empty text
  // below.
  if (code == NADRTEST_UIM) return QStringLiteral("UIM");
  const int id = NadrTestTextId(code);
  return id < 0 ? QString() : UiTextOfId(id);
}
