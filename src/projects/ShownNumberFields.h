#pragma once
// Number fields that show a stored value rounded to the decimals of their display unit (the
// project page's fields, the inspection views' panels). Each field keeps the stored value with
// the text it was given for it: while its text is still that one, the field stands for the
// stored value itself, so the rounded text is never read back over it and a save leaves the
// value alone. Only a field whose text the user changed is read. A typed value that a unit
// change shows in another unit keeps its exact value behind the new, rounded text in the same
// way, so that no unit change alters what was typed.
#include <QString>

#include <map>
#include <optional>

class CShownNumberFields {
public:
  // Field `id` was given `text` for the value `stored` (in stored units).
  void Show(int id, double stored, const QString& text);
  // Field `id` was given `text` for `typed`, a value the user typed (in stored units) shown
  // again in another unit; the stored value it was given before stays.
  void ShowTyped(int id, double typed, const QString& text);
  // Forgets every field.
  void Clear() { m_fields.clear(); }
  // The stored value field `id` stands for while it still holds the text it was given (now
  // `text`); none once the user changed it, or for a field never given one.
  std::optional<double> Behind(int id, const QString& text) const;
  // The typed value field `id` stands for while it still holds the text it was given for it
  // (ShowTyped); none otherwise.
  std::optional<double> TypedBehind(int id, const QString& text) const;
  // The stored value field `id` was last given, whatever it holds now.
  std::optional<double> Stored(int id) const;
  // The text of field `id` to be read: `text` when the user changed it, none while the field
  // still stands for its stored value.
  std::optional<QString> Changed(int id, const QString& text) const;

private:
  struct SHOWN {
    double stored;
    QString text;
    std::optional<double> typed;  // the text stands for this typed value, not the stored one
  };
  std::map<int, SHOWN> m_fields;
};
