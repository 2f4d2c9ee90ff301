/*
 * Remembers for each field id the text last shown and the number behind it, and compares the
 * current text with it to tell whether that number still holds. Whether `typed` is set decides
 * which number the text stands for, so Behind and TypedBehind never both answer for one field.
 */
#include "projects/ShownNumberFields.h"

// Replaces the whole entry, which also drops a typed value from before.
void CShownNumberFields::Show(int id, double stored, const QString& text) { m_fields[id] = SHOWN{stored, text, {}}; }

void CShownNumberFields::ShowTyped(int id, double typed, const QString& text) {
  SHOWN& field = m_fields[id];  // a field never given a stored value keeps 0 as such
  field.text = text;
  field.typed = typed;
}

std::optional<double> CShownNumberFields::Behind(int id, const QString& text) const {
  const auto it = m_fields.find(id);
  // With 1.2345 shown as "1.23", the text "1.23" gives 1.2345 and "1.24" gives nothing.
  if (it == m_fields.end() || it->second.typed || it->second.text != text) return std::nullopt;
  return it->second.stored;
}

std::optional<double> CShownNumberFields::TypedBehind(int id, const QString& text) const {
  const auto it = m_fields.find(id);
  if (it == m_fields.end() || !it->second.typed || it->second.text != text) return std::nullopt;
  return it->second.typed;
}

std::optional<double> CShownNumberFields::Stored(int id) const {
  const auto it = m_fields.find(id);
  if (it == m_fields.end()) return std::nullopt;
  return it->second.stored;
}

std::optional<QString> CShownNumberFields::Changed(int id, const QString& text) const {
  // A text set by ShowTyped also counts as changed here; its exact value comes from TypedBehind.
  if (Behind(id, text)) return std::nullopt;
  return text;
}
